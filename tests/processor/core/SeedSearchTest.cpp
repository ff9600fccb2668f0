/*
 * Drives searchSeeds with scripted draws and scores to pin down when it stops and which candidate
 * it keeps, then checks candidateScore and keptSeamBlocked directly. ScriptedSearch hands out its
 * queued draws as seeds and gives the n-th evaluated seed the n-th score. It also stamps that
 * evaluation index into templateValue, so a test can tell which candidate won.
 */
#include "SeedSearch.h"
#include "PatternSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace
{
struct ScriptedSearch
{
    std::deque<uint32_t> draws;
    std::vector<int32_t> scores;
    std::vector<uint32_t> evaluated;

    SeedSearchResult run()
    {
        return searchSeeds(
            [this]
            {
                const uint32_t value = draws.front();
                draws.pop_front();
                return value;
            },
            [this](uint32_t seed)
            {
                SeedCandidate candidate;
                candidate.seed = seed;
                // Indexed by evaluation count, so the list must cover every evaluation; the first
                // test pads each list to 32 with zeros.
                candidate.score = scores[evaluated.size()];
                candidate.templateValue = static_cast<int32_t>(evaluated.size());
                evaluated.push_back(seed);
                return candidate;
            });
    }
};

// Gives seeds 1, 2, 3 and so on, so seed n is the n-th candidate and carries templateValue n - 1.
std::deque<uint32_t> countingDraws(size_t count)
{
    std::deque<uint32_t> draws;
    for (uint32_t i = 1; i <= count; ++i)
        draws.push_back(i);
    return draws;
}
} // namespace

TEST(SeedSearch, StopsByTheScoringRules)
{
    struct SearchCase
    {
        const char* name;
        std::vector<int32_t> scores;
        int32_t attempts;
        uint32_t bestSeed;
        int32_t bestScore;
    };
    // As the cases show, a 3 stops the search at once, and a best of 2 stops it once at least 16
    // seeds are tried. Without either, it runs all 32 draws. A tie never replaces the earlier
    // candidate.
    const std::vector<SearchCase> cases = {
        {"first candidate scoring 3 ends the search", std::vector<int32_t>(32, 3), 1, 1, 3},
        {"a 3 after worse candidates wins", {0, 1, 3, 3}, 3, 3, 3},
        {"sixteen ties of 2 end after the 16th, first kept", std::vector<int32_t>(32, 2), 16, 1, 2},
        {"a late 2 still stops at 16", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}, 17, 17, 2},
        {"every seam blocked runs all 32, first best kept",
         {0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         32,
         2,
         1},
    };
    for (const auto& c : cases)
    {
        ScriptedSearch search{countingDraws(32), c.scores, {}};
        search.scores.resize(32, 0);
        const auto result = search.run();
        EXPECT_EQ(result.attempts, c.attempts) << c.name;
        EXPECT_EQ(result.best.seed, c.bestSeed) << c.name;
        EXPECT_EQ(result.best.score, c.bestScore) << c.name;
        EXPECT_EQ(result.best.templateValue, static_cast<int32_t>(c.bestSeed) - 1) << c.name;
    }
}

TEST(SeedSearch, ZeroDrawsAreSkippedAndNotCounted)
{
    // Draws of 0 are skipped without evaluation, so only 5 and 6 are scored. The 3 for seed 6 ends
    // the search after two attempts.
    ScriptedSearch search{{0, 0, 5, 0, 6}, {2, 3}, {}};
    const auto result = search.run();
    EXPECT_EQ(search.evaluated, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(result.attempts, 2);
    EXPECT_EQ(result.best.seed, 6u);
}

TEST(SeedSearch, ScoreRewardsOpenSeamsAndANewSignature)
{
    struct ScoreCase
    {
        int32_t engine;
        bool blocked;
        int32_t templateValue;
        int32_t score;
    };
    // With engine 2, an open seam adds 2 and a template other than the last argument (4) adds 1,
    // so an unblocked 5 scores 3 and a blocked 4 scores 0. Engine 1 ignores the seam.
    const ScoreCase cases[] = {{2, false, 5, 3}, {2, false, 4, 2}, {2, true, 5, 1},
                               {2, true, 4, 0},  {1, true, 5, 3},  {1, true, 4, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(candidateScore(c.engine, c.blocked, c.templateValue, 4), c.score)
            << c.engine << " " << c.blocked << " " << c.templateValue;
}

TEST(SeedSearch, OnlySeamsBetweenKeptAndNewBarsAreTested)
{
    // Whatever the notes, no kept bar (or only kept bars) means no seam to test.
    const BasslineGen::Pattern notes{makeNote(0, 36), makeNote(6, 39), makeNote(12, 43), makeNote(18, 36)};
    EXPECT_FALSE(keptSeamBlocked(notes, PatternContext{}, {}));
    std::array<bool, BasslineGen::kMaxBars> allKept{};
    allKept.fill(true);
    EXPECT_FALSE(keptSeamBlocked(notes, PatternContext{}, allKept));
}
