#pragma once

#include "style/NeverCopy.h"
#include "style/StyleTypes.h"

namespace BasslineGen::style
{

// The tests a base-bar or section attempt must pass. The engine always uses the never-copy guard; tests and
// benchmarks swap in stricter ones to reach the fallbacks that the guard alone hardly ever triggers.
struct AttemptTests
{
    bool (*barBlocked)(const Bar& bar);
    bool (*windowBlocked)(const Bar& left, const Bar& right);
};

inline constexpr AttemptTests kNeverCopyTests{&barBlocked, &windowBlocked};

} // namespace BasslineGen::style
