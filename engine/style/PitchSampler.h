#pragma once

#include "style/Stream.h"
#include "style/StyleTypes.h"

#include <vector>

namespace BasslineGen::style
{

// Beat position class of a step: 0 bar start, 1 other beat starts, 2 eighth off-beats, 3 odd sixteenths.
int32_t beatPositionClass(int32_t step);

// Draws the degree (-8..14) of a note on `step` following a note of previous-degree state `prevState`
// (degree + 8, or 23 for none). With `exclude`, avoids `excludedDegree` whenever anything else has weight.
// At most one draw.
int32_t samplePitch(Stream& stream, int32_t modelClass, int32_t prevState, int32_t step, const Ctx& ctx,
                    bool exclude, int32_t excludedDegree);

// Stable sort by step: notes on the same step keep their order.
void sortByStep(std::vector<AbstractNote>& bar);

} // namespace BasslineGen::style
