#include "style/PitchSampler.h"
#include "style/StyleTables.h"

#include <gtest/gtest.h>

namespace BasslineGen::style
{
namespace
{

using tables::kPitchW;

TEST(PitchSampler, BeatPositionClasses)
{
    const int32_t expected[16] = {0, 3, 2, 3, 1, 3, 2, 3, 1, 3, 2, 3, 1, 3, 2, 3};
    for (int32_t step = 0; step < 16; ++step)
        EXPECT_EQ(beatPositionClass(step), expected[step]) << step;
}

// Weighted choice over the row as the octave knob leaves it, drawn from a twin stream.
int32_t expectedDegree(Stream& twin, const int16_t* row, int32_t octaveScale)
{
    int32_t weights[23];
    int32_t total = 0;
    for (int32_t i = 0; i < 23; ++i)
    {
        const bool far = i < 2 || i > 14;
        weights[i] = far ? row[i] * octaveScale / 100 : row[i];
        total += weights[i];
    }
    int32_t r = twin.below(total);
    for (int32_t i = 0; i < 23; ++i)
    {
        if (r < weights[i])
            return i - 8;
        r -= weights[i];
    }
    return 14;
}

TEST(PitchSampler, DrawsOnceFromTheRowOfClassStateAndPosition)
{
    struct Case
    {
        int32_t modelClass, state, step, octaveSpread, defaultOctaveSpread, octaveScale;
    };
    const Case cases[] = {
        {3, 23, 0, 0, 50, 10},   // knob far below the default: far degrees cut to a tenth
        {3, 15, 7, 50, 50, 100}, // neutral
        {0, 8, 4, 80, 25, 210},  // knob above the default: far degrees favoured
        {0, 8, 13, 25, 25, 100}, {5, 11, 10, 40, 40, 100},
    };
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed <= 300; ++seed)
        {
            Stream stream(seed, 3, 0, 0);
            Stream twin(seed, 3, 0, 0);
            const Ctx ctx{c.octaveSpread, c.defaultOctaveSpread};
            const int32_t degree = samplePitch(stream, c.modelClass, c.state, c.step, ctx, false, 0);
            const int16_t* row = kPitchW[c.modelClass][c.state][beatPositionClass(c.step)];
            EXPECT_EQ(degree, expectedDegree(twin, row, c.octaveScale)) << c.modelClass << " " << seed;
            EXPECT_EQ(stream.state(), twin.state());
        }
}

TEST(PitchSampler, LowOctaveKnobSilencesRareFarDegrees)
{
    // Class 0 after the root on a beat: every degree beyond -6..6 weighs below 10, so a scale of 10 empties
    // it.
    const Ctx low{0, 50};
    for (uint32_t seed = 1; seed <= 2000; ++seed)
    {
        Stream stream(seed, 3, 1, 0);
        const int32_t degree = samplePitch(stream, 0, 8, 4, low, false, 0);
        EXPECT_GE(degree, -6);
        EXPECT_LE(degree, 6);
    }
}

TEST(PitchSampler, ExclusionRemovesOnlyTheExcludedDegree)
{
    const Ctx ctx{25, 25};
    bool sawOther = false;
    for (uint32_t seed = 1; seed <= 2000; ++seed)
    {
        Stream stream(seed, 8, 1, 0);
        const int32_t degree = samplePitch(stream, 3, 23, 0, ctx, true, 0);
        EXPECT_NE(degree, 0);
        sawOther = sawOther || degree != 0;
    }
    EXPECT_TRUE(sawOther);

    // An excluded degree outside -8..14 has no entry to remove: same result and same draw as no exclusion.
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        Stream excluding(seed, 8, 2, 0);
        Stream plain(seed, 8, 2, 0);
        EXPECT_EQ(samplePitch(excluding, 3, 8, 6, ctx, true, 20), samplePitch(plain, 3, 8, 6, ctx, false, 0));
        EXPECT_EQ(excluding.state(), plain.state());
    }
}

TEST(SortByStep, KeepsTheOrderOfNotesOnOneStep)
{
    std::vector<AbstractNote> bar = {{4, 1, 100, 100, false, false},
                                     {0, 2, 100, 100, false, false},
                                     {4, 3, 100, 100, false, false},
                                     {2, 4, 100, 100, false, true}};
    sortByStep(bar);
    const int32_t steps[] = {0, 2, 4, 4};
    const int32_t degrees[] = {2, 4, 1, 3};
    ASSERT_EQ(bar.size(), 4u);
    for (size_t i = 0; i < bar.size(); ++i)
    {
        EXPECT_EQ(bar[i].step, steps[i]);
        EXPECT_EQ(bar[i].degree, degrees[i]);
    }
}

} // namespace
} // namespace BasslineGen::style
