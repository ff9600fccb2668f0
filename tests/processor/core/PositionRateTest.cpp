/*
 * Checks PositionRate, which estimates how far a host position moves per sample. Each observation
 * is a position and the samples elapsed since the previous one. It reports nothing until the
 * observations cover the span given at construction, and restart forgets them. The tests bound its
 * error for positions rounded to a tick grid and for a steadily rising tempo.
 */
#include "PositionRate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kSpan = 1.0;
constexpr double kTick = 1.0 / 480.0; // 1/1920 quarter, in steps
} // namespace

TEST(PositionRate, UnknownUntilTheObservationsCoverASpan)
{
    PositionRate rate(kSpan);
    EXPECT_FALSE(rate.perSample());
    rate.observe(10.0, 0.0);
    rate.observe(10.5, 500.0);
    EXPECT_FALSE(rate.perSample());
    // The positions now cover the one-step span over 1000 samples, so the rate is 1 / 1000 =
    // 0.001.
    rate.observe(11.0, 500.0);
    ASSERT_TRUE(rate.perSample());
    EXPECT_DOUBLE_EQ(*rate.perSample(), 0.001);
    rate.restart();
    EXPECT_FALSE(rate.perSample());
}

TEST(PositionRate, RoundedPositionsSpoilTheRateByAtMostOneRoundingStepASpan)
{
    // 48 kHz at 123 BPM in blocks of 64 samples, positions rounded to the tick grid.
    const double stepsPerSample = 123.0 / 60.0 * 4.0 / 48000.0;
    PositionRate rate(kSpan);
    for (int block = 0; block < 2000; ++block)
    {
        const double exact = 3.0 + block * 64 * stepsPerSample;
        rate.observe(std::round(exact / kTick) * kTick, block == 0 ? 0.0 : 64.0);
        if (rate.perSample())
        {
            // Rounding each end of a one-step measurement by up to half a tick moves it by at most
            // one tick, so the relative error stays within kTick / kSpan.
            ASSERT_NEAR(*rate.perSample() / stepsPerSample, 1.0, kTick / kSpan) << block;
        }
    }
}

TEST(PositionRate, FollowsARampWithinTheChangeOverTwoSpans)
{
    // A tempo rising by half its start value over 64 steps, position quadratic in samples.
    const double startRate = 1.0 / 6000.0;
    const double rampSamples = 64.0 / (1.25 * startRate);
    const double acceleration = 0.5 * startRate / rampSamples;
    PositionRate rate(kSpan);
    for (double sample = 0.0; sample < rampSamples; sample += 512.0)
    {
        rate.observe(startRate * sample + 0.5 * acceleration * sample * sample, sample == 0.0 ? 0.0 : 512.0);
        const double now = startRate + acceleration * sample;
        if (rate.perSample())
        {
            ASSERT_NEAR(*rate.perSample() / now, 1.0, 2.0 * kSpan * acceleration / (now * now)) << sample;
        }
    }
}
