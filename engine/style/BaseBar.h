#pragma once

#include "style/AttemptTests.h"
#include "style/GenerateStats.h"
#include "style/RunSetup.h"
#include "style/StyleTypes.h"

#include <cstdint>

namespace BasslineGen::style
{

constexpr int32_t kMaxAttempts = 32;

struct BaseBar
{
    Bar bar;
    int32_t rhythmSignature; // step mask of the last attempt before the knob edits, modulo 997
};

// Builds attempts by the run's path until one passes the never-copy and root tests; after 32 rejections
// falls back to the first four notes of the last attempt, all on the root.
BaseBar buildBaseBar(const RunSetup& run, const AttemptTests& tests, GenerateStats& stats);

} // namespace BasslineGen::style
