#pragma once

// The tax authority's answer to a voiding request (retInutNFe): whether the range is voided
// (102), already voided (563) or refused, and the protocol.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "platform/money/TDateTime.h"

class TRetInutNFe
{
public:
    QString XmlRetorno;

    QString versao;
    QString Id;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    // CNPJ, or the CPF of a Mato Grosso issuer.
    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    TDateTime dhRecbto;
    QString nProt;

    // infInut under a retInutNFe child, else directly under the root. False for an empty text
    // or a reading failure; never raises.
    bool LerXml();
};
