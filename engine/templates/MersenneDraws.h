#pragma once

#include <cstdint>

namespace BasslineGen
{

// The template engine's three ways of turning 32-bit generator outputs into decisions. Stored seeds only
// reproduce their patterns if these conversions stay exactly as they are.

// x rounds to the nearest float first, so the 128 largest outputs give exactly 1.0.
inline float unitFromOutput(uint32_t x)
{
    return static_cast<float>(x) * 0x1p-32f;
}

// An index among count notes; an output that converts to 1.0 wraps to index 0.
inline int32_t pickFromOutput(uint32_t x, int32_t count)
{
    return static_cast<int32_t>(unitFromOutput(x) * static_cast<float>(count)) % count;
}

template <typename Generator> uint32_t nextOutput(Generator& generator)
{
    return static_cast<uint32_t>(generator());
}

template <typename Generator> float drawUnit(Generator& generator)
{
    return unitFromOutput(nextOutput(generator));
}

// Uniform integer in lo..hi by masking to the smallest covering power of two and rejecting misses; every
// attempt takes one output.
template <typename Generator> int32_t drawInt(Generator& generator, int32_t lo, int32_t hi)
{
    const uint32_t range = static_cast<uint32_t>(hi - lo) + 1u;
    uint32_t mask = 0;
    while (mask < range - 1u)
        mask = (mask << 1u) | 1u;
    uint32_t x = nextOutput(generator) & mask;
    while (x >= range)
        x = nextOutput(generator) & mask;
    return lo + static_cast<int32_t>(x);
}

} // namespace BasslineGen
