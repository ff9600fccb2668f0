/*
 * Checks that a control value from 0 to 1 becomes a whole percent rounded half up, and that
 * knobsFrom fills eight knob fields, each from its own control, with the six unset controls giving
 * fixed values.
 */
#include "style/KnobPercent.h"

#include <gtest/gtest.h>

#include <array>

using BasslineGen::style::knobPercent;
using BasslineGen::style::knobsFrom;

TEST(KnobPercent, KnobsRoundHalfUp)
{
    struct PercentCase
    {
        float control;
        int32_t percent;
    };
    // 0.125 must give 13, so an exact half rounds up; 0.15 and 0.29 are not exact in float, yet
    // they must still give 15 and 29 rather than 14 and 28.
    const PercentCase cases[] = {{0.15f, 15}, {0.125f, 13}, {0.0f, 0}, {1.0f, 100}, {0.29f, 29}};
    for (const auto& c : cases)
        EXPECT_EQ(knobPercent(c.control), c.percent) << c.control;
}

TEST(KnobPercent, EachKnobTakesItsOwnControl)
{
    BasslineGen::GeneratorParams params;
    params.density = 0.45f;
    params.syncopation = 0.65f;
    const auto knobs = knobsFrom(params);
    const std::array<int32_t, 8> got{knobs.density,       knobs.syncopation, knobs.randomness,
                                     knobs.velocityRange, knobs.noteLength,  knobs.octaveSpread,
                                     knobs.restProb,      knobs.slideProb};
    const std::array<int32_t, 8> expected{45, 65, 40, 40, 50, 30, 15, 10};
    EXPECT_EQ(got, expected);
}
