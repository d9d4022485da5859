#pragma once

// A rate in per cent (1.65 is 1.65 %), kept apart from amounts so that an operation taking an
// amount and a rate cannot be called with the two swapped: a Currency never becomes a rate, nor
// a rate an amount, without saying so.

#include "platform/money/Currency.h"

class Percentage
{
public:
    constexpr Percentage() = default;
    explicit constexpr Percentage(Currency rate) : FRate(rate) {}

    // The rate as a number of per cent, four decimals.
    [[nodiscard]] constexpr Currency rate() const { return FRate; }
    constexpr auto operator<=>(const Percentage&) const = default;

private:
    Currency FRate;
};
