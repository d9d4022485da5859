#pragma once

// Shared fixtures of the XML writer tests: a small valid NF-e of layout 4.00, the time-zone
// setting installed for one test, and helpers that read the written text back.

#include <QString>
#include <QStringList>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "tests/support/QtPrinters.h"

namespace NFeExemplo {

inline const QString CNPJEmitente = QStringLiteral("11222333000181");
inline const QString CPFDestinatario = QStringLiteral("11144477735");

// An NF-e (model 55, layout 4.00) of a shop in São Paulo to a consumer, issued on 15/03/2024 at
// 10:30:00, with a fixed numeric code so its key is known; no items yet.
void Preencher(TNFe& nfe);
// The same as an NFC-e (model 65) without recipient.
void PreencherNFCe(TNFe& nfe);

TDateTime Quando(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0);

// Children names of an element found by local name (first match) in the text, in order.
QStringList FilhosDe(const QString& xml, const QString& elemento);
// The text content of the first element of that local name found below `pai` (the whole
// document when `pai` is empty); a null text when there is none.
QString Valor(const QString& xml, const QString& elemento, const QString& pai = {});
// Whether the text holds an element of that name.
bool Tem(const QString& xml, const QString& elemento);

} // namespace NFeExemplo

// Installs a time-zone setting for one test and restores the previous one.
class FusoInstalado
{
public:
    explicit FusoInstalado(TFisModoDeteccaoFuso modo, const QString& texto = {});
    ~FusoInstalado();
    FusoInstalado(const FusoInstalado&) = delete;
    FusoInstalado& operator=(const FusoInstalado&) = delete;

private:
    TTimeZoneConf FAnterior;
};

// A writer on its own model, generated on demand.
struct NFeGerada
{
    TNFe nfe;
    TNFeXmlWriter writer{nfe};

    NFeGerada() { NFeExemplo::Preencher(nfe); }
    // Generates and returns the text.
    QString Gerar()
    {
        writer.GerarXml();
        return writer.Document().XmlTexto();
    }
    // The alerts that hold `trecho`.
    [[nodiscard]] QStringList Alertas(const QString& trecho) const { return writer.ListaDeAlertas.filter(trecho); }
};
