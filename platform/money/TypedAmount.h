#pragma once

// An amount, quantity or weight as a Brazilian cashier types it: "," is the decimal point and
// "." separates thousands ("1.234,50"); a keypad that types "." for the decimal point is read
// as one where that cannot be a thousands mark ("0.350", "4.99"). A text that could mean two
// amounts ("1.234": one thousand, or one and a fraction) or none is refused with the message to
// show, never guessed. Stored and outside formats keep Currency::tryFromText and fromXml.

#include <optional>

#include <QString>
#include <QStringView>

#include "platform/money/Currency.h"

namespace TypedAmount {

struct Result
{
    // The amount read; nothing when refused.
    std::optional<Currency> value;
    // Why it was refused, in Portuguese, naming the text; empty when read.
    QString error;
};

// Blanks around are ignored; a leading "-" is kept (callers refuse what cannot be negative).
// Rules: with a ",", it is the one decimal point and every "." before it separates groups of
// three digits ("1.234,50"); without one, a lone "." followed by other than three digits is the
// decimal point ("4.99", "0.5"), as is one after a zero whole part ("0.350", ".350"); "1.234"
// (three digits after one "." behind a non-zero whole) is ambiguous and refused; several "."
// must all be thousands marks ("1.234.567"). More than `maxDecimals` decimals (0 to 4) are
// refused: four for quantities and rates, two for money, whose smallest part is the cent.
[[nodiscard]] Result read(QStringView text, int maxDecimals = Currency::CasasDecimais);

} // namespace TypedAmount
