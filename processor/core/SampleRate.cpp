/*
 * Maps any requested rate to one the renderer can use; NaN fails the comparison and so falls back
 * to 44100 Hz.
 */
#include "SampleRate.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDefaultSampleRate = 44100.0;
constexpr double kLowestSampleRate = 1000.0;
constexpr double kHighestSampleRate = 1536000.0;
} // namespace

double usableSampleRate(double requested)
{
    if (!(requested > 0.0) || !std::isfinite(requested))
        return kDefaultSampleRate;
    return std::clamp(requested, kLowestSampleRate, kHighestSampleRate);
}
