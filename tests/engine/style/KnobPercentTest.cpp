#include "style/KnobPercent.h"

#include <gtest/gtest.h>

using BasslineGen::style::knobPercent;
using BasslineGen::style::knobsFrom;

TEST(KnobPercent, KnobsRoundHalfUp)
{
    EXPECT_EQ(knobPercent(0.15f), 15);
    EXPECT_EQ(knobPercent(0.125f), 13);
    EXPECT_EQ(knobPercent(0.0f), 0);
    EXPECT_EQ(knobPercent(1.0f), 100);
    EXPECT_EQ(knobPercent(0.29f), 29);

    BasslineGen::GeneratorParams params;
    params.density = 0.45f;
    params.syncopation = 0.65f;
    const auto knobs = knobsFrom(params);
    EXPECT_EQ(knobs.density, 45);
    EXPECT_EQ(knobs.syncopation, 65);
    EXPECT_EQ(knobs.randomness, 40);
    EXPECT_EQ(knobs.velocityRange, 40);
    EXPECT_EQ(knobs.noteLength, 50);
    EXPECT_EQ(knobs.octaveSpread, 30);
    EXPECT_EQ(knobs.restProb, 15);
    EXPECT_EQ(knobs.slideProb, 10);
}
