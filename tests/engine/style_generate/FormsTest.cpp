/*
 * Checks how a class-zero form turns into bar layouts, seam pairs and section positions, and how
 * real runs follow it. classZeroForm copies one form's four bar labels out of the class-0 table.
 * The pure functions layoutFor, seamPairs and sectionPosition are then compared with hand-written
 * expectations. generate runs are compared against a replayed draw of the form stream, and short
 * runs are compared with the eight-bar run of the same seed.
 */
#include "style/Forms.h"
#include "StyleTestSupport.h"
#include "style/Stream.h"
#include "style/StyleTables.h"

#include <gtest/gtest.h>

using namespace StyleTest;
using BasslineGen::style::Form;
namespace style = BasslineGen::style;
namespace tables = BasslineGen::style::tables;

namespace
{

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Builds a Form from row `index` of the class-0 form table, bar by bar. The index must be a valid
// class-0 form; the tests use 0 to 5.
Form classZeroForm(int32_t index)
{
    Form form{index, {}};
    for (int32_t bar = 0; bar < 4; ++bar)
        form.labels[bar] = tables::kForms[0][index][bar];
    return form;
}

} // namespace

// A one-bar run always lays out as {0}, and a bar count of 3 falls back to the eight-bar layout,
// so each case states only the 2-, 4- and 8-bar layouts.
TEST(Forms, ClassZeroLayoutsSeamsAndPositions)
{
    const struct
    {
        int32_t form;
        std::vector<int32_t> two, four, eight;
        Pairs seams;
        // Seams are (from, to) label pairs, and positions are the expected sectionPosition
        // results. For example, form 0 expects {4, 1}: label 4 sits at position 1.
        std::vector<std::pair<int32_t, int32_t>> positions; // (label, pos) of the labels the form builds
    } cases[] = {
        {0, {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 4}, {{0, 0}, {0, 4}, {4, 0}}, {{4, 1}}},
        {1,
         {0, 0},
         {0, 0, 0, 1},
         {0, 0, 0, 1, 0, 0, 0, 4},
         {{0, 0}, {0, 1}, {1, 0}, {0, 4}, {4, 0}},
         {{1, 1}, {4, 1}}},
        {2,
         {0, 1},
         {0, 1, 0, 1},
         {0, 1, 0, 1, 0, 1, 0, 4},
         {{0, 0}, {0, 1}, {1, 0}, {0, 4}, {4, 0}},
         {{1, 0}, {4, 1}}},
        {5,
         {0, 1},
         {0, 1, 2, 3},
         {0, 1, 2, 3, 0, 1, 2, 4},
         {{0, 0}, {0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 0}},
         {{1, 0}, {2, 0}, {3, 1}, {4, 1}}},
    };
    for (const auto& c : cases)
    {
        const Form form = classZeroForm(c.form);
        EXPECT_EQ(style::layoutFor(1, form), (std::vector<int32_t>{0})) << "form " << c.form;
        EXPECT_EQ(style::layoutFor(2, form), c.two) << "form " << c.form;
        EXPECT_EQ(style::layoutFor(4, form), c.four) << "form " << c.form;
        EXPECT_EQ(style::layoutFor(8, form), c.eight) << "form " << c.form;
        // Any count other than 1, 2 and 4 lays out eight bars, so 3 must match the eight-bar
        // layout exactly.
        EXPECT_EQ(style::layoutFor(3, form), c.eight) << "form " << c.form;
        EXPECT_EQ(style::seamPairs(form), c.seams) << "form " << c.form;
        for (const auto& [label, pos] : c.positions)
            EXPECT_EQ(style::sectionPosition(label, form), pos) << "form " << c.form << " label " << label;
    }
}

TEST(Forms, FormIsDrawnFromStreamSevenInEveryRun)
{
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        // A one-bar run is enough, because the form is reported in the stats whatever the bar
        // count.
        const Outcome run = generate(BasslineGen::DeepHouse, 1, seed, presetKnobs(BasslineGen::DeepHouse));
        // The replay below uses the class-0 weight row, so it only holds if every DeepHouse run
        // here has model class 0.
        ASSERT_EQ(run.stats.modelClass, 0);
        // Replays the first draw of the form stream for this seed with sub-indices 0, 0. The run's
        // form must equal that draw.
        style::Stream stream(seed, style::StreamId::kForm, 0, 0);
        EXPECT_EQ(run.stats.form, stream.pick(tables::kFormsW[0], tables::kNumForms[0])) << "seed " << seed;
    }
}

// Bars whose label is 0 repeat the base bar; a short run still builds every label of the form, so its
// bars match the first bars of the eight-bar run.
TEST(Forms, ShortRunsShareTheSectionsOfTheEightBarRun)
{
    // Counts draws per form across the 300 seeds, so the closing loop can fail if some form is
    // never reached and its cases go untested.
    int32_t formsSeen[6] = {};
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        const Knobs knobs = presetKnobs(BasslineGen::DeepHouse);
        const Outcome eight = generate(BasslineGen::DeepHouse, 8, seed, knobs);
        const Form form = classZeroForm(eight.stats.form);
        ++formsSeen[eight.stats.form];
        for (const int32_t bars : {2, 4})
        {
            const Outcome shorter = generate(BasslineGen::DeepHouse, bars, seed, knobs);
            // A short run still builds every label of the form, so it spends as many section
            // attempts as the eight-bar run.
            EXPECT_EQ(shorter.stats.sectionAttempts, eight.stats.sectionAttempts);
            const std::vector<int32_t> layout = style::layoutFor(bars, form);
            for (size_t b = 0; b < layout.size(); ++b)
            {
                EXPECT_EQ(tuples(shorter.bars[b]), tuples(eight.bars[b])) << "seed " << seed << " bar " << b;
                // Label 0 in the layout means this bar repeats the base bar.
                if (layout[b] == 0)
                {
                    EXPECT_EQ(tuples(shorter.bars[b]), tuples(shorter.bars[0])) << "seed " << seed;
                }
            }
        }
    }
    for (int32_t f = 0; f < 6; ++f)
        EXPECT_GT(formsSeen[f], 0) << "form " << f << " never drawn";
}
