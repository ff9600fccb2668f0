/*
 * Drives generateWithTests with injected bar and seam tests that always or never reject, to pin
 * the fallbacks. After 32 rejected base bars, the base bar is the 32nd attempt, after knob edits,
 * cut to its first four notes all moved to degree 0. After 32 rejected attempts at one section
 * label, every bar of the output equals the base bar. With no rejection, each distinct nonzero
 * label of the layout is built once.
 */
#include "StyleTestSupport.h"
#include "style/AttemptTests.h"
#include "style/CellPath.h"
#include "style/Forms.h"
#include "style/KnobEdits.h"
#include "style/NoteRules.h"
#include "style/PrototypePath.h"
#include "style/RunSetup.h"
#include "style/StyleTables.h"

#include <gtest/gtest.h>

#include <set>

using namespace StyleTest;
namespace style = BasslineGen::style;

namespace
{

// Each function is one half of an AttemptTests, either the test on a single bar or the test across
// two neighbouring bars. A true result counts as a rejection.
bool always(const Bar&)
{
    return true;
}
bool never(const Bar&)
{
    return false;
}
bool alwaysAcross(const Bar&, const Bar&)
{
    return true;
}
bool neverAcross(const Bar&, const Bar&)
{
    return false;
}

// Dense bars, so that the fallback has more than four notes to cut.
constexpr Knobs kBusy{90, 50, 60, 50, 50, 40, 0, 20};

// Collects the bars along with the signature and stats that generateWithTests writes through its
// pointers.
Outcome generateWith(int32_t genre, int32_t bars, uint32_t seed, const style::AttemptTests& tests)
{
    Outcome out{};
    out.bars = style::generateWithTests(static_cast<BasslineGen::Genre>(genre), bars, seed, kBusy,
                                        &out.signature, &out.stats, tests);
    return out;
}

// The 32nd attempt rebuilt by hand: its signature and its first four notes moved onto the root.
std::pair<Bar, int32_t> expectedFallback(int32_t genre, uint32_t seed)
{
    const style::RunSetup run = style::prepareRun(static_cast<BasslineGen::Genre>(genre), seed, kBusy);
    // Attempts count from 0, so 31 is the 32nd. The run setup decides between the prototype and
    // cell paths.
    Bar last = run.prototypePath ? style::buildPrototypeBar(run, 31) : style::buildCellBar(run, 31);
    // The signature comes from the step mask before knob edits, reduced modulo 997.
    const auto signature = static_cast<int32_t>(style::stepMask(last) % 997);
    style::applyKnobEdits(last, run, 31);
    // A bar with four or fewer notes is kept whole.
    last.resize(std::min<size_t>(last.size(), 4));
    for (AbstractNote& note : last)
        note.degree = 0;
    return {last, signature};
}

style::Form formOf(const GenerateStats& stats)
{
    // Rebuilds the form's four labels from the class and form index recorded in the stats.
    style::Form form{stats.form, {}};
    for (int32_t bar = 0; bar < 4; ++bar)
        form.labels[bar] = style::tables::kForms[stats.modelClass][stats.form][bar];
    return form;
}

} // namespace

TEST(GenerateImplFallback, BaseBarAfterThirtyTwoRejectionsIsTheLastAttemptCutToFourRootNotes)
{
    bool fourNotesSeen = false;
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            const Outcome out = generateWith(genre, 1, seed, {&always, &neverAcross});
            const auto [bar, signature] = expectedFallback(genre, seed);
            EXPECT_EQ(out.stats.baseBarAttempts, 32);
            EXPECT_EQ(out.stats.baseBarBlocked, 32);
            EXPECT_TRUE(out.stats.baseBarFellBack);
            EXPECT_EQ(tuples(out.bars.front()), tuples(bar)) << "genre " << genre << " seed " << seed;
            EXPECT_EQ(out.signature, signature);
            // At least one case must actually reach four notes, so the cut itself gets exercised.
            fourNotesSeen |= bar.size() == 4;
        }
    EXPECT_TRUE(fourNotesSeen);
}

// One label failing 32 times ends the walk and turns every section, built ones included, into the base bar.
TEST(GenerateImplFallback, SectionThatCannotBeMadeMakesEveryBarTheBaseBar)
{
    const struct
    {
        style::AttemptTests tests;
        const char* rejecting;
    } cases[] = {{{&always, &neverAcross}, "bar test"}, {{&never, &alwaysAcross}, "seams"}};
    for (const auto& c : cases)
        for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
            for (uint32_t seed = 1; seed <= 10; ++seed)
                for (const int32_t bars : {2, 4})
                {
                    const Outcome out = generateWith(genre, bars, seed, c.tests);
                    EXPECT_TRUE(out.stats.sectionsFellBack);
                    // The walk stops at the first label that fails, so exactly 32 section attempts
                    // are recorded in both cases.
                    EXPECT_EQ(out.stats.sectionAttempts, 32) << c.rejecting;
                    for (const Bar& bar : out.bars)
                        EXPECT_EQ(tuples(bar), tuples(out.bars.front()))
                            << c.rejecting << ", genre " << genre;
                }
}

// With nothing rejected every label of the form is built at its first attempt.
TEST(GenerateImplFallback, NothingRejectedBuildsEachLabelOnce)
{
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            const Outcome out = generateWith(genre, 8, seed, {&never, &neverAcross});
            std::set<int32_t> labels;
            // layoutFor gives each of the eight bars its label. Label 0 is left out of the count
            // of section attempts.
            for (const int32_t label : style::layoutFor(8, formOf(out.stats)))
                if (label != 0)
                    labels.insert(label);
            EXPECT_EQ(out.stats.baseBarBlocked, 0);
            EXPECT_FALSE(out.stats.sectionsFellBack);
            EXPECT_EQ(out.stats.sectionAttempts, static_cast<int32_t>(labels.size())) << "genre " << genre;
        }
}
