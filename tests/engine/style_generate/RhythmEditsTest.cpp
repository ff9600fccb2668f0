/*
 * Drives rhythmEdits directly on tagged bars. Each original note carries a unique length, so it
 * can be found after notes move, vanish or are added. Notes the editor adds are told apart by
 * velocity -1. Copies of a Stream replay the draws expected of the editor, and comparing stream
 * state afterwards shows exactly how much randomness an edit spent.
 */
#include "style/RhythmEdits.h"
#include "style/Stream.h"
#include "style/StyleTables.h"

#include <gtest/gtest.h>

#include <cstdlib>

using BasslineGen::style::AbstractNote;
using BasslineGen::style::Bar;
using BasslineGen::style::Ctx;
using BasslineGen::style::rhythmEdits;
using BasslineGen::style::Stream;
namespace tables = BasslineGen::style::tables;

namespace
{

// A fixed context passed to every call.
constexpr Ctx kCtx{30, 25};

// Each original note carries a distinct length so that it can be followed through the edits.
Bar taggedBar(uint32_t mask)
{
    Bar bar;
    for (int32_t step = 0; step < 16; ++step)
        if (mask & (1u << step))
            bar.push_back({step, step % 5 - 2, 200 + step, 100, false, step % 3 == 2});
    return bar;
}

// Skips notes with velocity -1, which rhythmEdits adds, so a tag match always means an original
// note. It returns null if that note was deleted.
const AbstractNote* findTag(const Bar& bar, int32_t tag)
{
    for (const AbstractNote& n : bar)
        if (n.lenX100 == tag && n.velX127 != -1)
            return &n;
    return nullptr;
}

} // namespace

TEST(RhythmEdits, CountZeroDrawsNothingAndChangesNothing)
{
    Bar bar = taggedBar(0x1111);
    const Bar before = bar;
    Stream stream(5, 9, 0, 0);
    const uint64_t state = stream.state();
    rhythmEdits(bar, stream, 0, 0, 0, kCtx, true);
    // An unchanged state proves that a count of 0 makes no draw at all.
    EXPECT_EQ(stream.state(), state);
    EXPECT_EQ(bar.size(), before.size());
}

// Random bars, classes, positions and edit counts: the editor keeps bars well formed, never touches the
// downbeat note, never thins a bar below three notes, and marks what it adds.
TEST(RhythmEdits, EditsKeepBarsWellFormed)
{
    for (uint32_t trial = 1; trial <= 4000; ++trial)
    {
        Stream setup(trial, 123, 0, 0);
        // ANDing two draws keeps each bit with chance 1/4, which gives sparse masks that leave
        // room for adds.
        const uint32_t mask = setup.draw32() & setup.draw32() & 0xFFFFu;
        const int32_t modelClass = setup.below(6);
        const int32_t pos = setup.below(2);
        const int32_t count = 1 + setup.below(5);
        const bool newLen70 = setup.coin();
        const Bar before = taggedBar(mask);
        Bar bar = before;
        Stream stream(trial, 8, 1, 0);
        rhythmEdits(bar, stream, modelClass, pos, count, kCtx, newLen70);

        SCOPED_TRACE("trial " + std::to_string(trial));
        for (size_t i = 1; i < bar.size(); ++i)
            ASSERT_LT(bar[i - 1].step, bar[i].step);
        // Each edit adds at most one note.
        ASSERT_LE(bar.size(), before.size() + static_cast<size_t>(count));
        // Deletes stop at three notes, and a bar that starts smaller is never thinned.
        ASSERT_GE(bar.size(), std::min<size_t>(before.size(), 3));
        for (const AbstractNote& n : bar)
        {
            ASSERT_GE(n.step, 0);
            ASSERT_LE(n.step, 15);
            // Only added notes, marked by velocity -1, get the checks below.
            if (n.velX127 != -1)
                continue;
            // Added notes take length 70 or 100 according to the newLen70 flag.
            EXPECT_EQ(n.lenX100, newLen70 ? 70 : 100);
            EXPECT_FALSE(n.slide);
            EXPECT_FALSE(n.ghost);
            EXPECT_GE(n.degree, -8);
            EXPECT_LE(n.degree, 14);
        }
        for (const AbstractNote& old : before)
        {
            const AbstractNote* now = findTag(bar, old.lenX100);
            if (old.step == 0)
            {
                // The note on step 0 must survive and stay on step 0.
                ASSERT_NE(now, nullptr) << "downbeat note lost";
                EXPECT_EQ(now->step, 0);
            }
            if (now == nullptr)
                continue;
            EXPECT_EQ(now->degree, old.degree);
            EXPECT_EQ(now->ghost, old.ghost);
            // Each edit moves a note by at most one step, so after `count` edits it has moved at
            // most `count` steps.
            EXPECT_LE(std::abs(now->step - old.step), count);
            if (old.step != 0)
            {
                EXPECT_NE(now->step, 0) << "moved onto the downbeat";
            }
        }
    }
}

// An add into a full beat and a delete from a bar of three notes change nothing; the add draws nothing
// after choosing beat and operation, the delete still spends its choice of note.
TEST(RhythmEdits, NoOpEditsChangeNothingAndSpendOnlyTheirDraws)
{
    const struct
    {
        uint32_t mask;
        int32_t op;
    } cases[] = {{0xFFFF, 0}, {0x0221, 1}, {0x1010, 1}};
    for (const auto& c : cases)
    {
        int32_t hits = 0;
        for (uint32_t seed = 1; seed <= 300; ++seed)
        {
            const int32_t modelClass = static_cast<int32_t>(seed % 6);
            Stream stream(seed, 8, 2, 3);
            Stream expected = stream;
            // Replays the editor's draws on a copy. A weighted beat pick times 4 gives the first
            // step of the chosen beat, followed by the operation pick.
            const int32_t start = 4 * expected.pick(tables::kVarBeatRhythmW[modelClass][0]);
            if (expected.pick(tables::kVarOpW[modelClass][0]) != c.op)
                continue;
            int32_t candidates = 0;
            // Candidates are the notes in the chosen beat apart from step 0. For example, mask
            // 0x0221 with start 4 has one candidate, step 5.
            for (int32_t step = std::max(1, start); step < start + 4; ++step)
                candidates += (c.mask >> step) & 1u;
            // The delete still draws its choice of note when there is one, even though nothing is
            // removed.
            if (c.op == 1 && candidates > 0)
                expected.below(candidates);
            ++hits;

            const Bar before = taggedBar(c.mask);
            Bar bar = before;
            rhythmEdits(bar, stream, modelClass, 0, 1, kCtx, false);
            ASSERT_EQ(bar.size(), before.size()) << "seed " << seed;
            for (size_t i = 0; i < bar.size(); ++i)
                EXPECT_EQ(bar[i].step, before[i].step);
            // Equal states show the editor spent exactly the replayed draws and no more.
            EXPECT_EQ(stream.state(), expected.state()) << "seed " << seed;
        }
        EXPECT_GT(hits, 0) << "mask " << c.mask;
    }
}
