/*
 * Isolates the knob-edit stage. editAttempt prepares a run, builds one raw attempt with the path
 * the run chose, and applies applyKnobEdits to a copy. The tests compare the bars before and
 * after. With knobs on the genre's defaults, steps and degrees must not change. Pushing
 * syncopation, octave spread or density must show their edits, each in one direction.
 */
#include "style/KnobEdits.h"
#include "StyleTestSupport.h"
#include "style/CellPath.h"
#include "style/PrototypePath.h"
#include "style/RunSetup.h"
#include "style/StyleTables.h"

#include <gtest/gtest.h>

using namespace StyleTest;
namespace style = BasslineGen::style;
namespace tables = BasslineGen::style::tables;

namespace
{

// Knobs sitting on the genre's neutral values, with rests and slides off so that only the three
// default-relative edits could change steps or degrees.
Knobs neutralKnobs(int32_t genre)
{
    Knobs k = knobsOnGenreDefaults(genre);
    k.restProb = 0;
    k.slideProb = 0;
    return k;
}

// The raw attempt and its copy after knob edits.
struct Edited
{
    Bar before;
    Bar after;
};

// Prepares the run from genre, seed and knobs, and builds attempt `attempt` on the prototype or
// cell path as the run chose. It then edits a copy with the same attempt index, leaving `before`
// untouched.
Edited editAttempt(int32_t genre, uint32_t seed, const Knobs& knobs, int32_t attempt)
{
    const style::RunSetup run = style::prepareRun(static_cast<BasslineGen::Genre>(genre), seed, knobs);
    Edited e;
    e.before = run.prototypePath ? style::buildPrototypeBar(run, attempt) : style::buildCellBar(run, attempt);
    e.after = e.before;
    style::applyKnobEdits(e.after, run, attempt);
    return e;
}

// Drops length, velocity and flags, so that only position and pitch are compared.
std::vector<std::pair<int32_t, int32_t>> stepsAndDegrees(const Bar& bar)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const AbstractNote& n : bar)
        out.emplace_back(n.step, n.degree);
    return out;
}

} // namespace

TEST(KnobEdits, NeutralKnobsMoveNoNoteAndChangeNoDegree)
{
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
        for (uint32_t seed = 1; seed <= 60; ++seed)
        {
            // Seed % 32 spreads the attempt index over 0..31.
            const Edited e = editAttempt(genre, seed, neutralKnobs(genre), static_cast<int32_t>(seed % 32));
            EXPECT_EQ(stepsAndDegrees(e.after), stepsAndDegrees(e.before))
                << "genre " << genre << " seed " << seed;
            for (const AbstractNote& n : e.after)
            {
                // Even at neutral knobs, every note leaves with length at least 20 and a velocity
                // other than -1.
                EXPECT_GE(n.lenX100, 20);
                EXPECT_NE(n.velX127, -1);
            }
        }
}

// Away from the defaults each edit does show: off-beat pushes, octave lifts, added ghosts.
TEST(KnobEdits, KnobsAwayFromDefaultsShapeTheBar)
{
    const int32_t genre = BasslineGen::Techno;
    bool moved = false;
    bool lifted = false;
    bool ghostAdded = false;
    for (uint32_t seed = 1; seed <= 60; ++seed)
    {
        Knobs sync = neutralKnobs(genre);
        sync.syncopation = 100;
        Knobs octave = neutralKnobs(genre);
        octave.octaveSpread = 100;
        Knobs dense = neutralKnobs(genre);
        dense.density = 100;

        const Edited s = editAttempt(genre, seed, sync, 0);
        // Counts notes on odd steps before and after. Syncopation may only push notes off the
        // beat, never back onto it.
        int32_t oddBefore = 0;
        int32_t oddAfter = 0;
        for (const AbstractNote& n : s.before)
            oddBefore += n.step % 2;
        for (const AbstractNote& n : s.after)
            oddAfter += n.step % 2;
        EXPECT_GE(oddAfter, oddBefore);
        moved |= oddAfter > oddBefore;

        const Edited o = editAttempt(genre, seed, octave, 0);
        for (size_t i = 0; i < o.after.size(); ++i)
        {
            // Compared index by index, so the octave edit must keep the note count. Each degree
            // either stays or rises by exactly 7.
            EXPECT_TRUE(o.after[i].degree == o.before[i].degree ||
                        o.after[i].degree == o.before[i].degree + 7);
            lifted |= o.after[i].degree != o.before[i].degree;
        }

        const Edited d = editAttempt(genre, seed, dense, 0);
        // The density edit only adds notes, so the bar may grow but never shrink.
        EXPECT_GE(d.after.size(), d.before.size());
        ghostAdded |= d.after.size() > d.before.size();
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(lifted);
    EXPECT_TRUE(ghostAdded);
}
