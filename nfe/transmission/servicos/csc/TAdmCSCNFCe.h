#pragma once

// The NFC-e security-code administration request (admCscNFCe): query the company's codes, ask
// for a new one, or revoke one.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"

class TAdmCSCNFCe
{
public:
    QString Versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    TnfIndOperacao indOP = TnfIndOperacao::ioConsultaCSC;
    // The first eight digits of the company's CNPJ.
    QString raizCNPJ;
    int idCsc = 0;
    // The code being revoked: a secret, only sent with a revocation.
    QString codigoCsc;

    // dadosCsc (idCsc with six digits and the code) only for a revocation.
    [[nodiscard]] QString GerarXML() const;
    // The settable clock's time "yyyymmddhhnnss" followed by "-ped-csc.xml".
    [[nodiscard]] static QString ObterNomeArquivo();
};
