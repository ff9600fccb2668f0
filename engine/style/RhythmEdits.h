#pragma once

#include "style/Stream.h"
#include "style/StyleTypes.h"

#include <cstdint>
#include <vector>

namespace BasslineGen::style
{

// Makes `count` small edits, each inside one beat: add a note, delete one, or nudge one by a step. Notes on
// step 0 are never deleted or moved and nothing moves onto step 0. New notes get length 70 or 100 (by
// `newLen70`) and velocity -1, for the caller to fill in.
void rhythmEdits(std::vector<AbstractNote>& bar, Stream& stream, int32_t modelClass, int32_t pos,
                 int32_t count, const Ctx& ctx, bool newLen70);

} // namespace BasslineGen::style
