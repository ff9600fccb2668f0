#pragma once

#include "style/RunSetup.h"
#include "style/StyleTypes.h"

#include <cstdint>

namespace BasslineGen::style
{

// Shapes a freshly built base-bar attempt by the knobs: syncopation, octave spread, lengths, velocities,
// density, rests and slides, in that order, each on its own stream of the attempt.
void applyKnobEdits(Bar& bar, const RunSetup& run, int32_t attempt);

} // namespace BasslineGen::style
