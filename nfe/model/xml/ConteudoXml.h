#pragma once

// How the reader turns the text of a layout field into a value: the content rules by field type
// (TFisTipoCampo) and the date-time rule. Files from other emitters arrive here, so every rule is
// written by hand and never depends on the C library's locale; numbers that do not convert read 0.
// Dates and times that do not convert raise EFisConversaoException, which ends the read.

#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>

#include "nfe/model/codes/TFisTipoCampo.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

// An exact decimal read from text: (-1 if negativo) × digitos × 10^expoente.
struct TFisDecimal
{
    bool negativo = false;
    QByteArray digitos = "0"; // ASCII digits, no leading zeros (a lone "0" for zero)
    qint64 expoente = 0;

    // Rounded once to four decimals by NBR 5891; nothing outside Currency's range.
    [[nodiscard]] std::optional<Currency> paraCurrency() const;
    // The nearest double; nothing when it overflows.
    [[nodiscard]] std::optional<double> paraDouble() const;
};

// The typed value of a field: text, 32-bit or 64-bit integer, decimal, date-time or Boolean.
using TFisConteudo = std::variant<QString, qint32, qint64, TFisDecimal, TDateTime, bool>;

// Integer fields: a "-" first makes the value negative, digits after the first "." or "," are
// not taken, every other character that is not 0-9 is dropped ("01310-100" reads 1310100). No
// digits, or a value outside the type, reads 0.
[[nodiscard]] qint32 ConteudoInteiro(const QString& texto);
[[nodiscard]] qint64 ConteudoInteiro64(const QString& texto);

// Decimal fields: every "." and "," is a separator and only the last one counts ("1.234,56" and
// "1,234.56" both read 1234.56); then an optional sign, digits and an optional exponent. Nothing
// for any other text, "NaN" and "INF" included.
[[nodiscard]] std::optional<TFisDecimal> ConteudoDecimal(const QString& texto);
// The same into a four-decimal amount or a double; 0 when it does not convert or is out of range.
[[nodiscard]] Currency ConteudoCurrency(const QString& texto);
[[nodiscard]] double ConteudoDouble(const QString& texto);

// Date and time fields by their type (tcDat, tcDatHor, tcDatCFe, tcDatHorCFe, tcHor, tcHorCFe,
// tcDatVcto, tcDatUSA, tcDatBol). Year-first dates follow the date-time rule: the wall-clock
// time as written, any UTC offset and fraction of a second dropped, year 0000 as no date. Empty
// text is no date; a text that is not a date or time raises EFisConversaoException.
[[nodiscard]] TDateTime ConteudoDataHora(const QString& texto, TFisTipoCampo tipo = TFisTipoCampo::tcDatHor);

// "true" in any letter case; anything else (1 included) is false.
[[nodiscard]] bool ConteudoBooleano(const QString& texto);

// The value of an (already trimmed or not) text by its field type.
[[nodiscard]] TFisConteudo ConverterConteudo(const QString& texto, TFisTipoCampo tipo);
