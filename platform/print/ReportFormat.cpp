/*
 * Turns report values into text and spreadsheet formats. FormatReportValue picks a formatting path
 * by the variant's type id, ReportValueToCurrency reads values as exact amounts for sums,
 * IsReportNumber tells which values a spreadsheet keeps numeric, and SpreadsheetNumberFormat
 * rewrites a display mask as a spreadsheet number format.
 */
#include "platform/print/ReportFormat.h"

#include <cmath>
#include <stdexcept>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"

namespace {

bool ehInteiro(int tipo)
{
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// An integer out of Currency's range gives nothing instead of the overflow exception, so callers
// can fall back or skip it.
std::optional<Currency> inteiroComoCurrency(const QVariant& valor)
{
    try {
        return Currency::fromInt64(valor.toLongLong());
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

} // namespace

bool IsReportNumber(const QVariant& valor)
{
    // Null and invalid variants are never numbers, whatever type id they carry.
    const int tipo = valor.typeId();
    return valor.isValid() && !valor.isNull() &&
           (tipo == qMetaTypeId<Currency>() || tipo == QMetaType::Double || tipo == QMetaType::Float ||
            ehInteiro(tipo));
}

QString FormatReportValue(const QVariant& valor, const QString& mascara)
{
    if (!valor.isValid() || valor.isNull())
        return {};
    const int tipo = valor.typeId();
    if (tipo == qMetaTypeId<Currency>()) {
        const Currency c = valor.value<Currency>();
        // Currency without a mask prints with exactly two decimals.
        return mascara.isEmpty() ? c.toText(2) : FormatFloat(mascara, c);
    }
    if (ehInteiro(tipo)) {
        if (mascara.isEmpty())
            return valor.toString();
        // Integers go through Currency so the mask formats them exactly; only when that overflows
        // does the double path take over.
        const auto c = inteiroComoCurrency(valor);
        return c ? FormatFloat(mascara, *c) : FormatFloat(mascara, valor.toDouble());
    }
    if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
        const double d = valor.toDouble();
        // NaN and infinities give empty text instead of going through the mask.
        if (!std::isfinite(d))
            return {};
        return mascara.isEmpty() ? FloatToStr(d) : FormatFloat(mascara, d);
    }
    if (tipo == QMetaType::QDate) {
        const QDate data = valor.toDate();
        if (!data.isValid())
            return {};
        // Each date and time type has its own default mask when none is given; an invalid value
        // gives empty text.
        return FormatDateTime(mascara.isEmpty() ? QStringLiteral("dd/mm/yyyy") : mascara,
                              TDateTime::fromDate(data));
    }
    if (tipo == QMetaType::QDateTime) {
        const QDateTime momento = valor.toDateTime();
        if (!momento.isValid())
            return {};
        // A QDateTime with a mask goes to FormatDateTime as it is; without one it is converted to
        // TDateTime for DateTimeToStr.
        return mascara.isEmpty() ? DateTimeToStr(TDateTime::fromDateTime(momento))
                                 : FormatDateTime(mascara, momento);
    }
    if (tipo == QMetaType::QTime) {
        const QTime hora = valor.toTime();
        if (!hora.isValid())
            return {};
        return FormatDateTime(mascara.isEmpty() ? QStringLiteral("hh:nn:ss") : mascara,
                              TDateTime::fromTime(hora));
    }
    if (tipo == qMetaTypeId<TDateTime>()) {
        const TDateTime momento = valor.value<TDateTime>();
        if (momento.isNull())
            return {};
        return mascara.isEmpty() ? DateTimeToStr(momento) : FormatDateTime(mascara, momento);
    }
    // Blobs print nothing; any type not matched above falls back to QVariant's own text.
    if (tipo == QMetaType::QByteArray)
        return {};
    return valor.toString();
}

std::optional<Currency> ReportValueToCurrency(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    const int tipo = valor.typeId();
    if (tipo == qMetaTypeId<Currency>())
        return valor.value<Currency>();
    if (ehInteiro(tipo))
        return inteiroComoCurrency(valor);
    if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
        try {
            // A double goes through Currency::fromDouble; a value out of range gives nothing.
            return Currency::fromDouble(valor.toDouble());
        } catch (const std::overflow_error&) {
            return std::nullopt;
        }
    }
    if (tipo == QMetaType::QString) {
        const QString texto = valor.toString().trimmed();
        // Text is tried in the XML form first, then as display text; whichever reads first wins,
        // and failing both gives nothing.
        if (const auto xml = Currency::fromXml(texto))
            return xml;
        return Currency::tryFromText(texto);
    }
    return std::nullopt;
}

QString SpreadsheetNumberFormat(const QString& mascara)
{
    if (mascara.isEmpty())
        return QStringLiteral("General");
    // formato collects the result while literal gathers characters that must be quoted;
    // fecharLiteral flushes them as one quoted run before the next format character.
    QString formato;
    QString literal;
    const auto fecharLiteral = [&] {
        if (!literal.isEmpty()) {
            formato += QLatin1Char('"') + literal + QLatin1Char('"');
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        // A quoted run in the mask, in single or double quotes, joins the literal without its
        // quotes and with any double quote removed; an unterminated quote runs to the end. "'kg'
        // #0" gives "\"kg \"#0".
        if (c == u'\'' || c == u'"') {
            const qsizetype fim = mascara.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? mascara.size() : fim;
            literal += mascara.mid(i + 1, ate - i - 1).remove(QLatin1Char('"'));
            i = ate;
            continue;
        }
        // Only '0', '#', '.', ',' and ';' carry over unquoted; any other digit becomes part of a
        // literal.
        if (c == u'0' || c == u'#' || c == u'.' || c == u',' || c == u';') {
            fecharLiteral();
            formato += c;
        } else if ((c == u'E' || c == u'e') && i + 1 < mascara.size() &&
                   (mascara.at(i + 1) == u'+' || mascara.at(i + 1) == u'-')) {
            // An exponent letter followed by its sign is kept upper-cased, "e+" becoming "E+", and
            // both characters are consumed.
            fecharLiteral();
            formato += mascara.mid(i, 2).toUpper();
            ++i;
        } else {
            literal += c;
        }
    }
    // Flushes a trailing literal: "R$ #,##0.00" gives "\"R$ \"#,##0.00" and "0 un" gives "0\"
    // un\"".
    fecharLiteral();
    return formato;
}
