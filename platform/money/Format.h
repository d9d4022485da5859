#pragma once

// pt-BR text of numbers and dates as the shop's windows and reports show it:
// decimal comma, thousands point, "dd/mm/yyyy", "hh:mm:ss", by the patterns each function below
// describes. Never touches the C library's locale; XML and SQL text uses Currency::toXml instead.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <variant>

#include <QString>
#include <QStringView>

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

class FormatArg
{
public:
    FormatArg(int v) : FValor(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : FValor(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : FValor(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : FValor(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long v) : FValor(static_cast<std::int64_t>(v)) {}
    FormatArg(double v) : FValor(v) {}
    FormatArg(Currency v) : FValor(v) {}
    FormatArg(const QString& v) : FValor(v) {}
    FormatArg(const char16_t* v) : FValor(QString::fromUtf16(v)) {}
    FormatArg(const char* v) : FValor(QString::fromUtf8(v)) {}

    using Valor = std::variant<std::int64_t, double, Currency, QString>;
    [[nodiscard]] const Valor& valor() const { return FValor; }

private:
    Valor FValor;
};

// Format: %[index:][-][width][.precision]type with d, u, e, f, g, n, m, p, s, x and %%.
// A missing or mismatched argument raises ConversionError.
[[nodiscard]] QString Format(QStringView formatoVista, std::initializer_list<FormatArg> args);

// FormatFloat: "0", "#", ".", ",", "E+", quoted literals and ";" sections
// (",0.00" and "#,##0.00" show 1.234,56). Rounds half away from zero.
[[nodiscard]] QString FormatFloat(QStringView mascara, double valor);
[[nodiscard]] QString FormatFloat(QStringView mascara, Currency valor);

// FormatDateTime: d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss,
// z zzz, am/pm, a/p, ampm, c, t, tt, "/" and ":" separators, quoted literals. "m" or "mm"
// right after an "h" token (literals in between allowed) means minutes.
[[nodiscard]] QString FormatDateTime(QStringView mascara, TDateTime valor);
[[nodiscard]] QString FormatDateTime(QStringView mascara, const QDateTime& valor);

// FloatToStr: up to 15 significant digits, decimal comma, no thousands mark.
[[nodiscard]] QString FloatToStr(double valor);
// StrToFloat with the Brazilian forms: decimal comma, optional exponent, blanks trimmed.
[[nodiscard]] std::optional<double> StrToFloat(const QString& texto);

// "dd/mm/yyyy", "hh:mm:ss" and "dd/mm/yyyy hh:mm:ss" (DateTimeToStr leaves the time out at
// midnight).
[[nodiscard]] QString DateToStr(TDateTime valor);
[[nodiscard]] QString TimeToStr(TDateTime valor);
[[nodiscard]] QString DateTimeToStr(TDateTime valor);
// Reads "d/m/yyyy" with an optional time "h:n[:s]"; two-digit years take the 50-year window.
[[nodiscard]] std::optional<TDateTime> StrToDateTime(const QString& texto);
