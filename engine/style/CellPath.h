#pragma once

#include "style/RunSetup.h"
#include "style/StyleTypes.h"

#include <cstdint>

namespace BasslineGen::style
{

// One base-bar attempt of the cell path: eight candidate rhythms drawn beat by beat, ranked by score, one
// picked with a preference for the best that weakens with randomness, then given degrees.
Bar buildCellBar(const RunSetup& run, int32_t attempt);

} // namespace BasslineGen::style
