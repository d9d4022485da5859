#pragma once

// The answer of the NFC-e security-code administration (retAdmCscNFCe): the status and the
// company's codes (identifier and token). The tokens are secrets: the caller keeps them, and the
// service masks them in every copy it saves.

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"

struct TRetdadosCscCollectionItem
{
    int idCsc = 0;
    QString codigoCsc;
};

class TRetAdmCSCNFCe
{
public:
    QString XmlRetorno;

    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    TnfIndOperacao indOP = TnfIndOperacao::ioConsultaCSC;
    // 150 to 153 succeed.
    int cStat = 0;
    QString xMotivo;
    TFisObjectList<TRetdadosCscCollectionItem> dadosCsc;

    // False for an empty text or a reading failure; never raises.
    bool LerXml();
};
