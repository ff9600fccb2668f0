#pragma once

#include "style/RunSetup.h"
#include "style/StyleTypes.h"

#include <cstdint>

namespace BasslineGen::style
{

// One base-bar attempt of the prototype path: a prototype of the genre (the pool widening with randomness),
// its sampled degrees filled in, and at high randomness one or two rhythm edits.
Bar buildPrototypeBar(const RunSetup& run, int32_t attempt);

} // namespace BasslineGen::style
