#pragma once

// The service-status reply (retConsStatServ) as the authority sends it.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "platform/money/TDateTime.h"

class TRetConsStatServ
{
public:
    // TagGrupoMsg is the suffix of the element names the reply uses (kept; the children are
    // found by local name whatever their namespace).
    explicit TRetConsStatServ(const QString& ATagGrupoMsg = {});

    // The reply document to read.
    QString XmlRetorno;

    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    // Date-times keep the wall clock of the reply; the offset is dropped.
    TDateTime dhRecbto;
    int tMed = 0;
    TDateTime dhRetorno;
    QString xObs;

    // Reads XmlRetorno. Raises EFisXmlException when it is no XML.
    bool LerXml();

private:
    QString FTagGrupoMsg;
};
