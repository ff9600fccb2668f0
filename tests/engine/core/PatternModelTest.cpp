/*
 * Tests finalisePattern, which repairs a pattern in place. It drops steps outside the clamped bar
 * range, folds pitches into range by octaves, and repairs velocities and lengths. It then sorts
 * the notes, keeps the first note of each step, and gates each length to the next note, wrapping
 * around the loop. The file also checks the scale-interval table with its fallback, and the genre
 * presets.
 */
#include "PatternModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using BasslineGen::BassNote;
using BasslineGen::finalisePattern;
using BasslineGen::Pattern;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Defaults give a non-sliding note with pitch 36, velocity 0.8 and length 1.
BassNote note(int32_t step, int32_t pitch = 36, float velocity = 0.8f, float length = 1.0f,
              bool slide = false)
{
    return {step, pitch, velocity, length, slide};
}

// Works on a copy and returns it repaired.
Pattern finalised(Pattern pattern, int32_t bars)
{
    finalisePattern(pattern, bars);
    return pattern;
}

// A lone note well inside the bar so that gating leaves its repaired fields alone.
BassNote repairedAlone(BassNote input)
{
    // Runs a single note through a one-bar pattern and returns its repaired form.
    return finalised({input}, 1).front();
}
} // namespace

TEST(FinalisePattern, EmptyPatternStaysEmptyForAnyBarCount)
{
    for (int32_t bars : {-3, 0, 1, 3, 8, 12})
        EXPECT_TRUE(finalised({}, bars).empty()) << bars;
}

TEST(FinalisePattern, DropsStepsOutsideTheClampedBarCount)
{
    struct Case
    {
        int32_t bars;
        int32_t step;
        bool kept;
    };
    // Bars clamp to 1..8 at 16 steps each: 0 and -4 act like 1 (steps 0..15), 3 bars allow up to
    // step 47, and 12 acts like 8 (steps 0..127).
    const Case cases[] = {
        {1, 15, true}, {1, 16, false}, {1, -1, false}, {0, 15, true},   {0, 16, false},   {-4, 16, false},
        {3, 47, true}, {3, 48, false}, {8, 127, true}, {12, 127, true}, {12, 128, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(finalised({note(c.step)}, c.bars).size(), c.kept ? 1u : 0u)
            << c.bars << " bars, step " << c.step;
}

TEST(FinalisePattern, FoldsPitchesByOctavesIntoRange)
{
    // The range is 24..96. 23 rises one octave to 35, 97 falls to 85, 200 falls nine octaves to
    // 92, and -5 rises three to 31; both ends stay as they are.
    const std::pair<int32_t, int32_t> cases[] = {{23, 35}, {97, 85}, {200, 92}, {-5, 31}, {24, 24}, {96, 96}};
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(repairedAlone(note(0, input)).pitch, expected) << input;
}

TEST(FinalisePattern, RepairsVelocities)
{
    // Non-finite values become 0.8; anything below the floor of 0.05 or above 1.0 is clamped.
    const std::pair<float, float> cases[] = {{kNaN, 0.8f},
                                             {std::numeric_limits<float>::infinity(), 0.8f},
                                             {0.0f, 0.05f},
                                             {1.5f, 1.0f},
                                             {0.5f, 0.5f}};
    for (const auto& [input, expected] : cases)
        EXPECT_FLOAT_EQ(repairedAlone(note(0, 36, input)).velocity, expected) << input;
}

TEST(FinalisePattern, RepairsLengthsBeforeGating)
{
    // A one-bar loop leaves 15.95 steps of room, so only the repair shows below that.
    const std::pair<float, float> cases[] = {
        {kNaN, 1.0f}, {0.0f, 0.1f}, {20.0f, 15.95f}, {-2.0f, 0.1f}, {3.5f, 3.5f}};
    for (const auto& [input, expected] : cases)
        EXPECT_FLOAT_EQ(repairedAlone(note(0, 36, 0.8f, input)).length, expected) << input;
}

TEST(FinalisePattern, SortsAndKeepsTheFirstNoteOfEachStep)
{
    // Steps 4 and 9 each appear twice. The note that comes first in the input survives, such as
    // pitch 36 at step 9 rather than the later 50.
    const Pattern result = finalised({note(9), note(4, 40), note(4, 43), note(1), note(9, 50)}, 1);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].step, 1);
    EXPECT_EQ(result[1].step, 4);
    EXPECT_EQ(result[1].pitch, 40);
    EXPECT_EQ(result[2].step, 9);
    EXPECT_EQ(result[2].pitch, 36);
}

TEST(FinalisePattern, GatesLengthsToTheNextNoteAcrossTheLoop)
{
    struct Case
    {
        const char* name;
        Pattern input;
        int32_t bars;
        std::vector<float> lengths;
        std::vector<bool> slides;
    };
    // A note at step 0 followed by one at step 8 gets 8 − 0.05 = 7.95, and the note at 8 wraps to
    // step 16 for the same length. A slide reaches its target exactly. In two bars, the slide at
    // 30 wraps to step 1 + 32 = 33, giving 3.0.
    const Case cases[] = {
        {"plain notes end 0.05 before the next",
         {note(0, 36, 0.8f, 12), note(8, 36, 0.8f, 12)},
         1,
         {7.95f, 7.95f},
         {false, false}},
        {"a slide reaches the next note exactly",
         {note(0, 36, 0.8f, 1, true), note(4)},
         1,
         {4.0f, 1.0f},
         {true, false}},
        {"a lone note never slides", {note(2, 36, 0.8f, 20, true)}, 1, {15.95f}, {false}},
        {"the last slide wraps to the first note",
         {note(1), note(30, 36, 0.8f, 1, true)},
         2,
         {1.0f, 3.0f},
         {false, true}},
        {"short lengths keep their floor",
         {note(0, 36, 0.8f, 0.1f), note(1)},
         1,
         {0.1f, 1.0f},
         {false, false}},
    };
    for (const Case& c : cases)
    {
        const Pattern result = finalised(c.input, c.bars);
        ASSERT_EQ(result.size(), c.lengths.size()) << c.name;
        for (size_t i = 0; i < result.size(); ++i)
        {
            EXPECT_EQ(result[i].length, c.lengths[i]) << c.name << " note " << i;
            EXPECT_EQ(result[i].slide, c.slides[i]) << c.name << " note " << i;
        }
    }
}

TEST(FinalisePattern, GatingSubtractsInSinglePrecision)
{
    const Pattern result = finalised({note(0, 36, 0.8f, 12), note(8)}, 1);
    // The gate is computed in float, so the result must equal the float expression 8.0f − 0.05f
    // bit for bit.
    EXPECT_EQ(result[0].length, 8.0f - 0.05f);
}

TEST(ScaleIntervals, TableAndFallBack)
{
    EXPECT_EQ(BasslineGen::getScaleIntervals(BasslineGen::Major),
              (std::vector<int32_t>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(BasslineGen::getScaleIntervals(BasslineGen::PhrygianDominant),
              (std::vector<int32_t>{0, 1, 4, 5, 7, 8, 10}));
    EXPECT_EQ(BasslineGen::getScaleIntervals(BasslineGen::MinorPentatonic).size(), 5u);
    EXPECT_EQ(BasslineGen::getScaleIntervals(BasslineGen::Aeolian),
              BasslineGen::getScaleIntervals(BasslineGen::NaturalMinor));
    // Any value outside the enum gets the natural minor intervals.
    for (int outOfRange : {9, -1, 1000})
        EXPECT_EQ(BasslineGen::getScaleIntervals(static_cast<BasslineGen::ScaleType>(outOfRange)),
                  (std::vector<int32_t>{0, 2, 3, 5, 7, 8, 10}))
            << outOfRange;
}

TEST(GenrePreset, CopiesOneColumnIntoDefaults)
{
    const BasslineGen::GeneratorParams techno = BasslineGen::genrePreset(BasslineGen::Techno);
    EXPECT_EQ(techno.genre, BasslineGen::Techno);
    EXPECT_FLOAT_EQ(techno.density, 0.65f);
    EXPECT_FLOAT_EQ(techno.swing, 0.0f);
    EXPECT_FLOAT_EQ(techno.syncopation, 0.15f);
    EXPECT_FLOAT_EQ(techno.randomness, 0.4f);
    EXPECT_EQ(techno.bars, 2);
    EXPECT_EQ(techno.octave, 2);
    // The fields asserted here that are not per-genre settings have the values -1 and
    // kTemplateEngine.
    EXPECT_EQ(techno.templateUsed, -1);
    EXPECT_EQ(techno.engine, BasslineGen::kTemplateEngine);

    const BasslineGen::GeneratorParams ukg = BasslineGen::genrePreset(BasslineGen::UKGarage2Step);
    EXPECT_FLOAT_EQ(ukg.swing, 0.45f);
    EXPECT_FLOAT_EQ(ukg.restProb, 0.1f);
    EXPECT_FLOAT_EQ(ukg.slideProb, 0.15f);
}

TEST(GenrePreset, OutOfRangeGenreFallsBackToDeepHouse)
{
    // Both 8 and -1 get the deep-house preset, genre field included.
    for (int genre : {8, -1})
    {
        const BasslineGen::GeneratorParams preset =
            BasslineGen::genrePreset(static_cast<BasslineGen::Genre>(genre));
        EXPECT_EQ(preset.genre, BasslineGen::DeepHouse);
        EXPECT_FLOAT_EQ(preset.density, 0.45f);
        EXPECT_FLOAT_EQ(preset.noteLength, 0.55f);
    }
}
