#pragma once

#include <cstddef>
#include <cstdint>

// A small random source whose draws are the same on every machine and standard library, so that a seed
// names one host scenario everywhere.
class SplitMix
{
  public:
    explicit SplitMix(uint64_t seed) : state(seed) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // low..high, both included.
    int between(int low, int high)
    {
        return low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1));
    }

    // [low, high)
    double real(double low, double high)
    {
        return low + (high - low) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }

    bool chance(double probability) { return real(0.0, 1.0) < probability; }

    template <typename T, std::size_t N> const T& pick(const T (&choices)[N])
    {
        return choices[between(0, static_cast<int>(N) - 1)];
    }

  private:
    uint64_t state;
};
