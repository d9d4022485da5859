#pragma once

// A batch of NF-e events and the writer of its request (envEvento): the component's EventoNFe is
// filled by the screens and handed to the event service, which writes, signs and sends a copy.
// The batch also loads a saved event file or text back into an event.
//
// The detEvento group of each event type is written in TEventoNFeDetalhe.cpp.

#include <QString>

#include "nfe/model/xml/TFisXmlWriter.h"
#include "nfe/transmission/evento/EventoException.h"
#include "nfe/transmission/evento/TInfEventoCollection.h"

class TEventoNFe : public TFisXmlWriter
{
public:
    TEventoNFe();

    qint64 idLote = 0;
    // In writing order.
    TInfEventoCollection Evento;
    // The layout version written as versao of envEvento, evento and detEvento and as verEvento;
    // the event service sets it from the services table.
    QString Versao = QStringLiteral("1.00");
    // The request written by the last GerarXml, without line breaks.
    QString XmlEnvio;

    // Rebuilds the request from the model: sets each event's id, and records alerts (sizes, empty
    // required fields, invalid key, CNPJ or CPF, too many events or items) without ever stopping.
    // The tax-reform types, 110150 and 110751 switch the options' accent stripping off for the
    // rest of the batch.
    void GerarXml() override;

    // The name under which a batch of that type is saved (batch number or the first event's key
    // followed by the type's suffix). Raises EventoException for a type without one.
    [[nodiscard]] QString ObterNomeArquivo(TFisTipoEvento tipoEvento) const;

    // Loads a saved event file (file errors propagate as PlatformError) and reads it as
    // LerXMLFromString does.
    bool LerXML(const QString& arquivo);
    // Appends one event read from the text (a processed event, a signed event, a batch request
    // or a distributed event), with its signature and its first answer when the text has them,
    // keeping every field the writer writes. The event is appended even when reading fails;
    // false then. A text that is no event message (another document, no element at all) is
    // refused: false, nothing appended.
    bool LerXMLFromString(const QString& xml);

private:
    [[nodiscard]] TXmlElemento GerarEvento(TInfEventoCollectionItem& item);
    [[nodiscard]] TXmlElemento GerarInfEvento(TInfEvento& evento);
    [[nodiscard]] TXmlElemento GerarAutor(const TInfEvento& evento);

    // TEventoNFeDetalhe.cpp: the detEvento group of the event's type, or nothing.
    [[nodiscard]] TXmlElemento GerarDetEvento(const TInfEvento& evento);
};
