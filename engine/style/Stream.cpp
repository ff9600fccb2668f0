/*
 * Implements keyed SplitMix64 streams. The constructor hashes the seed and the keys into a
 * starting state. Each draw advances the state by the golden-ratio constant and returns the top 32
 * bits of the mixed value.
 */
#include "style/Stream.h"

namespace BasslineGen::style
{

namespace
{
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMix1 = 0xBF58476D1CE4E5B9ull;
constexpr uint64_t kMix2 = 0x94D049BB133111EBull;

uint64_t mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * kMix1;
    z = (z ^ (z >> 27)) * kMix2;
    return z ^ (z >> 31);
}

// Two's complement wrap: a negative key subtracts from the stream origin.
uint64_t keyBits(int32_t value, int shift)
{
    return static_cast<uint64_t>(static_cast<int64_t>(value)) << shift;
}
} // namespace

Stream::Stream(uint32_t seed, int32_t id, int32_t a, int32_t b)
    : state_(mix(static_cast<uint64_t>(seed) + keyBits(id, 32) + keyBits(a, 40) + keyBits(b, 52) + kGolden))
{
}

uint32_t Stream::draw32()
{
    state_ += kGolden;
    return static_cast<uint32_t>(mix(state_) >> 32);
}

int32_t Stream::below(int32_t n)
{
    const uint64_t r = draw32();
    // Scales instead of taking a remainder: with n = 3 and r = 0x80000000, (2^31*3) >> 32 = 1.
    return static_cast<int32_t>((r * static_cast<uint64_t>(n)) >> 32);
}

bool Stream::percent(int32_t p)
{
    return below(100) < p;
}

bool Stream::coin()
{
    return draw32() >= 0x80000000u;
}

} // namespace BasslineGen::style
