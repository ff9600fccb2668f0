/*
 * Test helpers that compare two patterns note by note and build a note with defaults for
 * everything but step and pitch.
 */
#pragma once

#include "PatternModel.h"

#include <cstddef>
#include <cstdint>

// Field by field and bit for bit: two patterns that play the same.
inline bool samePattern(const BasslineGen::Pattern& a, const BasslineGen::Pattern& b)
{
    if (a.size() != b.size())
        return false;
    // Notes are compared by index, so the same notes in another order count as different.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].step != b[i].step || a[i].pitch != b[i].pitch || a[i].velocity != b[i].velocity ||
            a[i].length != b[i].length || a[i].slide != b[i].slide)
            return false;
    return true;
}

inline BasslineGen::BassNote makeNote(int32_t step, int32_t pitch, float length = 1.0f, bool slide = false,
                                      float velocity = 1.0f)
{
    // makeNote takes length before velocity; the braces reorder them into step, pitch, velocity,
    // length, slide.
    return {step, pitch, velocity, length, slide};
}
