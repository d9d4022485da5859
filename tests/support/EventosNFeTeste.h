#pragma once

// NF-e events for the event tests: valid access keys, and one event of each type filled with
// values its official schema accepts (issued by the test PKI's e-CNPJ, in homologation, on
// 14/03/2025 11:00). The event schemas of the package, by type, for the tables that check every
// type.
//
//     TEventoNFe lote;
//     EventosNFeTeste::Preencher(lote.Evento.New().InfEvento, TFisTipoEvento::teCCe);

#include <QList>
#include <QString>

#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/transmission/evento/TInfEvento.h"

namespace EventosNFeTeste {

// A valid access key: state, model, series, number and the issuer's CNPJ (or, for series 910
// to 969, a CPF left-filled to 14 as the key carries it).
[[nodiscard]] QString Chave(int cUF = 35, int modelo = 55, int serie = 1, int nNF = 123,
                            const QString& documento = QStringLiteral("11222333000181"));

// 14/03/2025 11:00.
[[nodiscard]] TDateTime Momento();

// Fills the event with what its type needs; chave empty means Chave().
void Preencher(TInfEvento& evento, TFisTipoEvento tipo, const QString& chave = {});

struct TEsquemaEvento
{
    TFisTipoEvento tipo;
    // The detail's schema file ("e110110_v1.00.xsd").
    QString arquivo;
    // Model of the event's key.
    int modelo = 55;
};
// Every type with a detEvento group whose schema file is in the package; the EPEC twice, once
// per model.
[[nodiscard]] QList<TEsquemaEvento> TiposComEsquema();

// The event's detEvento cut out of the batch text and made a document of its own (versao and the
// NF-e namespace on it), as its schema validates it; empty when the batch has none.
[[nodiscard]] QString DetalheIsolado(const QString& xmlLote, int indice = 0);

} // namespace EventosNFeTeste
