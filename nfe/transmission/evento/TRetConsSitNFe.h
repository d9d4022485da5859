#pragma once

// Reads the situation query's reply (retConsSitNFe): the NF-e's status, its authorisation
// protocol, the cancellation answer of the old layout and the processed events registered for
// the key.

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/evento/TRetEventoNFe.h"
#include "nfe/transmission/proc/TProcDFe.h"
#include "platform/money/TDateTime.h"

// The cancellation answer of the layouts before events (infCanc).
struct TRetCancNFe
{
    QString versao; // not read
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chNFE;
    TDateTime dhRecbto;
    QString nProt;
};

struct TRetEventoNFeCollectionItem
{
    TRetEventoNFe RetEventoNFe;
};
using TRetEventoNFeCollection = TFisObjectList<TRetEventoNFeCollectionItem>;

class TRetConsSitNFe
{
public:
    // AVersao: the layout version of the query service ("4.00").
    explicit TRetConsSitNFe(const QString& AVersao);

    QString XmlRetorno;

    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    // The NF-e's situation (100, 150 authorised; 101, 151, 155 cancelled ...).
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    QString chNfe;
    QString nRec;
    // The authorisation protocol (group "nfeProc", document "NFe").
    TProcDFe protNFe;
    // The protNFe element as text.
    QString XMLprotNFe;
    TRetCancNFe retCancNFe;
    // One item per processed event of the reply, read afresh by every LerXml.
    TRetEventoNFeCollection procEventoNFe;

    // False for an empty text, a text without root element and any failure while reading.
    // Never raises.
    bool LerXml();
};
