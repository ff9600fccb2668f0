/*
 * Checks the note-timing rule through a table of cases. For one note of a looping pattern,
 * noteTiming returns a start and a duration in steps, given the loop length from loopLengthSteps
 * and the offset from swingOffsetSteps. The expected values show the rule. A note sounds 95% of
 * its length but ends at least 0.04 before the next start, and never lasts less than 0.05. A slide
 * to a different pitch overlaps the next note by 0.12. A zero, negative or NaN length counts as
 * one step. Odd steps are delayed by swing times 0.66, with swing clamped to 0..1.
 */
#include "NoteTiming.h"

#include "PatternSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// index picks the note under test within notes; start and duration are expected values in steps.
struct TimingCase
{
    const char* name;
    BasslineGen::Pattern notes;
    std::size_t index;
    int32_t bars;
    float swing;
    double start;
    double duration;
};

// swingOffsetSteps reads swing through a pointer to an atomic, so each raw value is wrapped first;
// swung expectations are built from this, so they match its float rounding exactly.
double offsetFor(float swing)
{
    const std::atomic<float> raw{swing};
    return swingOffsetSteps(&raw);
}

const std::vector<TimingCase>& timingCases()
{
    // Each number traces the rule, e.g. the two-bar loop: the next start is step 4 of the
    // following pass, 36, so 36 − 30 = 6 less the 0.04 gap gives 5.96 rather than 0.95 × 8 = 7.6.
    static const std::vector<TimingCase> cases = {
        {"plain note sounds 95% of its length",
         {makeNote(2, 36, 4.0f), makeNote(10, 36)},
         0,
         1,
         0.0f,
         2.0,
         3.8},
        {"one note ends 0.04 before its own next pass", {makeNote(2, 36, 20.0f)}, 0, 1, 0.0f, 2.0, 15.96},
        {"one note never slides", {makeNote(2, 36, 20.0f, true)}, 0, 1, 0.0f, 2.0, 15.96},
        {"last note slides into the first of the next pass",
         {makeNote(0, 40), makeNote(14, 36, 2.0f, true)},
         1,
         1,
         0.0f,
         14.0,
         2.12},
        {"slide to the same pitch ends by the normal rule",
         {makeNote(0, 36), makeNote(14, 36, 2.0f, true)},
         1,
         1,
         0.0f,
         14.0,
         1.9},
        {"slide within the bar overlaps by 0.12",
         {makeNote(0, 36, 4.0f, true), makeNote(4, 43)},
         0,
         1,
         0.0f,
         0.0,
         4.12},
        {"notes one step apart stop 0.04 early",
         {makeNote(0, 36, 4.0f), makeNote(1, 38, 4.0f)},
         0,
         1,
         0.0f,
         0.0,
         0.96},
        {"tiny length lasts the minimum", {makeNote(0, 36, 0.01f), makeNote(1, 38)}, 0, 1, 0.0f, 0.0, 0.05},
        {"zero length counts as one step", {makeNote(0, 36, 0.0f), makeNote(8, 38)}, 0, 1, 0.0f, 0.0, 0.95},
        {"negative length counts as one step",
         {makeNote(0, 36, -3.0f), makeNote(8, 38)},
         0,
         1,
         0.0f,
         0.0,
         0.95},
        {"NaN length counts as one step",
         {makeNote(0, 36, std::numeric_limits<float>::quiet_NaN()), makeNote(8, 38)},
         0,
         1,
         0.0f,
         0.0,
         0.95},
        {"two-bar loop wraps at 32", {makeNote(4, 36), makeNote(30, 38, 8.0f)}, 1, 2, 0.0f, 30.0, 5.96},
        {"swing 0.5 delays odd step 3",
         {makeNote(3, 36), makeNote(8, 38)},
         0,
         1,
         0.5f,
         3.0 + offsetFor(0.5f),
         0.95},
        {"swing 1 delays odd step 3 by 0.66",
         {makeNote(3, 36), makeNote(8, 38)},
         0,
         1,
         1.0f,
         3.0 + offsetFor(1.0f),
         0.95},
        {"swing never moves even steps", {makeNote(2, 36), makeNote(8, 38)}, 0, 1, 1.0f, 2.0, 0.95},
        {"swung successor moves the gate",
         {makeNote(2, 36, 4.0f), makeNote(3, 38)},
         0,
         1,
         1.0f,
         2.0,
         1.0 + offsetFor(1.0f) - 0.04},
        {"negative swing is none", {makeNote(3, 36), makeNote(8, 38)}, 0, 1, -0.2f, 3.0, 0.95},
        {"swing above 1 is 1", {makeNote(3, 36), makeNote(8, 38)}, 0, 1, 1.7f, 3.0 + offsetFor(1.0f), 0.95},
    };
    return cases;
}
} // namespace

TEST(NoteTiming, FollowsTheRuleForEveryCase)
{
    for (const auto& c : timingCases())
    {
        const std::atomic<float> swing{c.swing};
        const NoteSpan span = noteTiming(c.notes, c.index, loopLengthSteps(c.bars), swingOffsetSteps(&swing));
        EXPECT_NEAR(span.start, c.start, 1.0e-9) << c.name;
        EXPECT_NEAR(span.duration, c.duration, 1.0e-6) << c.name;
    }
}

TEST(NoteTiming, SwingOffsetIsSinglePrecisionAndIgnoresMissingOrNonFiniteValues)
{
    // The offset is the float product 0.5f × 0.66f widened to double, so it is compared exactly
    // against that product and only approximately against 0.33.
    EXPECT_EQ(offsetFor(0.5f), static_cast<double>(0.5f * 0.66f));
    EXPECT_NEAR(offsetFor(0.5f), 0.33, 1.0e-6);
    EXPECT_NEAR(offsetFor(1.0f), 0.66, 1.0e-6);
    // NaN, infinity and a null pointer all give no swing at all.
    EXPECT_EQ(offsetFor(std::numeric_limits<float>::quiet_NaN()), 0.0);
    EXPECT_EQ(offsetFor(std::numeric_limits<float>::infinity()), 0.0);
    EXPECT_EQ(swingOffsetSteps(nullptr), 0.0);
}

TEST(NoteTiming, LoopLengthClampsTheBarCount)
{
    // Zero bars clamps up to one 16-step bar, and twelve bars give only 128 steps, the length of
    // eight bars.
    EXPECT_EQ(loopLengthSteps(0), 16.0);
    EXPECT_EQ(loopLengthSteps(2), 32.0);
    EXPECT_EQ(loopLengthSteps(12), 128.0);
}
