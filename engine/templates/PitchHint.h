#pragma once

#include "PatternModel.h"

#include <cstdint>
#include <random>

namespace BasslineGen
{

// The template engine's single source of randomness, created per call from the record's seed.
using TemplateRng = std::mt19937;

// Hints 0..10 map to fixed scale pitches around root without a draw or folding; any other hint draws a
// weighted degree and perhaps an octave jump, folded into the pitch range.
int32_t resolvePitchHint(int8_t hint, int32_t root, ScaleType scale, float octaveSpread, TemplateRng& rng);

} // namespace BasslineGen
