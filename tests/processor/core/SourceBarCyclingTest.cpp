/*
 * Checks cycleSourceBars, which repeats the source bars across every target bar and moves their
 * pitches by degree into the target key, scale and octave. Notes whose steps fall outside the
 * source bars are dropped.
 */
#include "SourceBarCycling.h"
#include "PatternSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace
{
using StepAndPitch = std::vector<std::pair<int32_t, int32_t>>;

// Drops velocity, length and slide, so the cases compare only where each note sits and what it
// plays.
StepAndPitch stepsAndPitches(const BasslineGen::Pattern& notes)
{
    StepAndPitch result;
    for (const auto& note : notes)
        result.emplace_back(note.step, note.pitch);
    return result;
}

// One bar in C Natural Minor, octave 2: root, minor third and fifth, and a C# outside the scale.
const PatternContext kSourceContext{0, BasslineGen::NaturalMinor, 1, 2};
const BasslineGen::Pattern kSource{makeNote(0, 36), makeNote(4, 39), makeNote(8, 43), makeNote(12, 37)};
} // namespace

TEST(SourceBarCycling, TargetBarsRepeatTheSourceBarsInTheTargetKey)
{
    // While key and scale stay the same, the C# stays 37. Once either changes, it moves as the C
    // below it, like the root.
    const std::tuple<const char*, PatternContext, StepAndPitch> cases[] = {
        {"same context gives the source back", kSourceContext, {{0, 36}, {4, 39}, {8, 43}, {12, 37}}},
        {"two bars repeat the one and keep even the C#",
         {0, BasslineGen::NaturalMinor, 2, 2},
         {{0, 36}, {4, 39}, {8, 43}, {12, 37}, {16, 36}, {20, 39}, {24, 43}, {28, 37}}},
        {"D minor moves by degree, the C# as the C below it",
         {2, BasslineGen::NaturalMinor, 1, 2},
         {{0, 38}, {4, 41}, {8, 45}, {12, 38}}},
        {"C major raises the third", {0, BasslineGen::Major, 1, 2}, {{0, 36}, {4, 40}, {8, 43}, {12, 36}}},
        {"an octave up", {0, BasslineGen::NaturalMinor, 1, 3}, {{0, 48}, {4, 51}, {8, 55}, {12, 48}}},
    };
    for (const auto& [name, target, expected] : cases)
        EXPECT_EQ(stepsAndPitches(cycleSourceBars(kSource, kSourceContext, target)), expected) << name;
}

TEST(SourceBarCycling, NotesOutsideTheSourceBarsAreDropped)
{
    // The source is one bar, so steps -1 and 16 lie outside it and vanish. Step 2 appears in both
    // target bars, at 2 and 18.
    const BasslineGen::Pattern source{makeNote(-1, 36), makeNote(2, 39), makeNote(16, 43)};
    const PatternContext twoBars{0, BasslineGen::NaturalMinor, 2, 2};
    EXPECT_EQ(stepsAndPitches(cycleSourceBars(source, kSourceContext, twoBars)),
              (StepAndPitch{{2, 39}, {18, 39}}));
}
