#pragma once

// How a report turns a typed value into text, and a display mask into a spreadsheet cell format.

#include <optional>

#include <QString>
#include <QVariant>

#include "platform/money/Currency.h"

// The text of a value under a mask: numbers (Currency, integers, double) through FormatFloat
// ("#,##0.00" gives "1.234,56"; "R$ #,##0.00" gives "R$ 1.234,56"), dates and times through the
// date tokens ("dd/mm/yyyy"). Without a mask: amounts with two decimals, integers plain, dates
// "dd/mm/yyyy", times "hh:mm:ss". A null value, an invalid date and a blob give "".
[[nodiscard]] QString FormatReportValue(const QVariant& valor, const QString& mascara);

// The value as an exact amount, for sums: Currency as it is, integers exactly, double rounded to
// four decimals, text read as "1234.56" or "1.234,56". Nothing for null, dates and unreadable text.
[[nodiscard]] std::optional<Currency> ReportValueToCurrency(const QVariant& valor);

// True for the types a spreadsheet keeps as numbers (Currency, integers, double).
[[nodiscard]] bool IsReportNumber(const QVariant& valor);

// A FormatFloat mask as a spreadsheet number format: digits, "#", "." and "," carry over, every
// other character is quoted ("R$ #,##0.00" gives "\"R$ \"#,##0.00"); ";" sections are kept.
// An empty mask gives "General".
[[nodiscard]] QString SpreadsheetNumberFormat(const QString& mascara);
