#pragma once

#include "PatternContext.h"

// Rebuilds a pattern without a seed for a target context: target bar b takes the notes of source bar
// b mod (source bars), pitches moved by scale degree unless key, scale and octave are unchanged; the
// result is finalised for the target's bars.
BasslineGen::Pattern cycleSourceBars(const BasslineGen::Pattern& source, const PatternContext& sourceContext,
                                     const PatternContext& target);
