#pragma once

#include "PatternModel.h"

#include <cstdint>

// Division rounding toward minus infinity, for degrees and semitones below the root.
inline int32_t floorDiv(int32_t value, int32_t divisor)
{
    const int32_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Folds a pitch by octaves into the pattern range 24..96.
inline int32_t foldIntoPitchRange(int32_t pitch)
{
    while (pitch < BasslineGen::kMinPitch)
        pitch += 12;
    while (pitch > BasslineGen::kMaxPitch)
        pitch -= 12;
    return pitch;
}
