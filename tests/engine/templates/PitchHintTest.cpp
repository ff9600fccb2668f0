#include "templates/PitchHint.h"

#include <gtest/gtest.h>

namespace BasslineGen
{
namespace
{

TEST(PitchHint, FixedHintsMapToScalePitchesWithoutDrawing)
{
    struct Case
    {
        ScaleType scale;
        int8_t hint;
        int32_t expected;
    };
    const Case cases[] = {
        {NaturalMinor, 0, 36},    {NaturalMinor, 1, 38},    {NaturalMinor, 2, 39},
        {NaturalMinor, 3, 41},    {NaturalMinor, 4, 43},    {NaturalMinor, 5, 44},
        {NaturalMinor, 6, 46},    {NaturalMinor, 7, 48},    {NaturalMinor, 8, 24},
        {NaturalMinor, 9, 55},    {NaturalMinor, 10, 36},   {Major, 2, 40},
        {MinorPentatonic, 4, 46}, {MinorPentatonic, 5, 36}, {MinorPentatonic, 6, 36},
        {MinorPentatonic, 9, 58},
    };
    for (const Case& c : cases)
    {
        TemplateRng rng(7u);
        EXPECT_EQ(resolvePitchHint(c.hint, 36, c.scale, 1.0f, rng), c.expected)
            << "scale " << c.scale << " hint " << int{c.hint};
        EXPECT_TRUE(rng == TemplateRng(7u)) << "hint " << int{c.hint} << " drew from the generator";
    }
}

TEST(PitchHint, FixedHintsAreNotFolded)
{
    TemplateRng rng(1u);
    EXPECT_EQ(resolvePitchHint(8, 24, NaturalMinor, 0.0f, rng), 12);
    EXPECT_EQ(resolvePitchHint(9, 90, NaturalMinor, 0.0f, rng), 109);
}

// Seed 5489 gives the outputs 3499211612 (u 0.815), 581869302 (u 0.135) and 3890346734 (u 0.906).
TEST(PitchHint, RandomHintDrawsDegreeThenOctave)
{
    TemplateRng rng(5489u);
    // 0.815 selects the 3rd degree; spread 0.3 beats 0.135, and 0.906 >= 0.75 goes an octave down.
    EXPECT_EQ(resolvePitchHint(-1, 36, NaturalMinor, 0.3f, rng), 36 + 3 - 12);
    TemplateRng after(5489u);
    after.discard(3);
    EXPECT_TRUE(rng == after);
}

TEST(PitchHint, RandomHintWithoutSpreadTakesTwoOutputsAndFolds)
{
    TemplateRng rng(5489u);
    EXPECT_EQ(resolvePitchHint(-1, 95, NaturalMinor, 0.0f, rng), 95 + 3 - 12);
    TemplateRng after(5489u);
    after.discard(2);
    EXPECT_TRUE(rng == after);

    TemplateRng other(5489u);
    EXPECT_EQ(resolvePitchHint(42, 36, NaturalMinor, 0.0f, other), 39) << "unknown codes draw like -1";
}

} // namespace
} // namespace BasslineGen
