#pragma once

// Integer division rounded half to even, which for an exact decimal is the NBR 5891 rule.
// Shared by the money type and the tax calculations that round a 128-bit product only once.
inline __int128 divideRoundHalfEven(__int128 numerator, __int128 divisor)
{
    if (divisor < 0) {
        numerator = -numerator;
        divisor = -divisor;
    }
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    __int128 q = magnitude / divisor;
    const __int128 twice = (magnitude % divisor) * 2;
    if (twice > divisor || (twice == divisor && (q % 2) != 0))
        ++q;
    return negative ? -q : q;
}
