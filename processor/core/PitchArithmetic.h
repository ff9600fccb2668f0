#pragma once

#include <cstdint>

// Division rounding toward minus infinity, for degrees and semitones below the root.
inline int32_t floorDiv(int32_t value, int32_t divisor)
{
    const int32_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}
