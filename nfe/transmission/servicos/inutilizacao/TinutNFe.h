#pragma once

// The voiding request (inutNFe) of a range of document numbers of one series: its 43-character
// identifier and its message, signed by the voiding service afterwards.

#include <QString>

#include "nfe/model/NFeRegistros.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/servicos/inutilizacao/TRetInutNFe.h"

class TinutNFe
{
public:
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    int cUF = 0;
    // Two or four digits; 2024 and 24 give the same request.
    int ano = 0;
    // Digits or formatted; a Mato Grosso issuer may give an 11-digit CPF.
    QString CNPJ;
    int modelo = 55;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    // Set by GerarXML: "ID" + 41 digits.
    QString ID;
    // Layout version of the message ("4.00").
    QString Versao;
    TRetInutNFe RetInutNFe;
    TSignature signature;
    QString XML;

    // The unsigned message; sets ID. The justification is escaped, nothing else is checked.
    [[nodiscard]] QString GerarXML();
    // The digits of ID followed by "-ped-inu.xml".
    [[nodiscard]] QString ObterNomeArquivo() const;

    // Mato Grosso identifies issuers by CPF too: the identifier then carries "000" + CPF and the
    // message a CPF element.
    [[nodiscard]] bool EmitentePorCPF() const;
};
