/*
 * Checks usableSampleRate. Zero, negative, infinite and NaN requests fall back to 44100. Rates
 * below 1000 rise to 1000, rates above 1536000 drop to it, and rates in between pass unchanged.
 */
#include "SampleRate.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

TEST(SampleRate, UnusableRatesFallBackAndOthersStayInRange)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::pair<double, double> cases[] = {
        {48000.0, 48000.0},
        {44100.0, 44100.0},
        {0.0, 44100.0},
        {-96000.0, 44100.0},
        {kInfinity, 44100.0},
        {-kInfinity, 44100.0},
        {std::numeric_limits<double>::quiet_NaN(), 44100.0},
        {500.0, 1000.0},
        {1000.0, 1000.0},
        {1536000.0, 1536000.0},
        {1.0e9, 1536000.0},
    };
    for (const auto& [requested, usable] : cases)
        EXPECT_EQ(usableSampleRate(requested), usable) << requested;
}
