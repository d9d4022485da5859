#pragma once

// Reads what comes back about NF-e events: the event service's reply (retEnvEvento), a processed
// event (procEventoNFe), a signed event (evento), a batch request (envEvento) or a distributed
// event (NFeDFe). The event the text carries goes into InfEvento, each answer into retEvento.

#include <QString>

#include "nfe/model/NFeRegistros.h"
#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/evento/TInfEvento.h"
#include "nfe/transmission/evento/TRetInfEvento.h"

struct TRetInfEventoCollectionItem
{
    TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TFisObjectList<TRetInfEventoCollectionItem>;

class TRetEventoNFe
{
public:
    // The text to read.
    QString XmlRetorno;
    // A copy of the text, set when a processed event is taken from a situation reply.
    QString XML;

    QString versao;
    qint64 idLote = 0;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    // 128: the batch was processed.
    int cStat = 0;
    QString xMotivo;
    // One item per retEvento answer, in document order; a second read appends after the first.
    TRetInfEventoCollection retEvento;
    TInfEvento InfEvento;
    // A Signature child of the root.
    TSignature signature;

    // False for an empty text, a text without any element, a document that is no event message
    // (EhMensagemDeEvento) and any failure while reading (malformed XML, a missing evento under
    // procEventoNFe, an invalid indAceitacao or indPag); what was read before a failure stays.
    // Never raises.
    bool LerXml();

    // The roots this reader knows: retEnvEvento, procEventoNFe, envEvento, evento, NFeDFe.
    [[nodiscard]] static bool EhMensagemDeEvento(const QString& ARaiz);
};
