#include "PlaybackCursor.h"

#include <gtest/gtest.h>

namespace
{
// 48 kHz at 120 bpm: 6000 samples a step, a 600-sample block is a tenth of a step.
constexpr double kRate = 48000.0;
constexpr double kBpm = 120.0;
constexpr double kSamplesPerStep = 6000.0;
constexpr int kBlock = 600;
constexpr double kHalfSample = 0.5 / kSamplesPerStep;
constexpr double kBlockQuarters = 0.1 / 4.0;
// Ardour's rounding of positions, 1/1920 quarter, in steps: the most a window keeps short of its block's end.
constexpr double kMargin = 4.0 / 1920.0;

HostBlock blockAt(double ppq, double bpm = kBpm)
{
    return {ppq, kBlock, kRate, bpm, std::nullopt};
}
} // namespace

TEST(PlaybackCursor, AFirstBlockStartsHalfASampleBeforeTheHostPosition)
{
    PlaybackCursor cursor;
    const auto plan = cursor.advance(blockAt(1.0));
    ASSERT_EQ(plan.segmentCount, 1);
    EXPECT_DOUBLE_EQ(plan.samplesPerStep, kSamplesPerStep);
    EXPECT_DOUBLE_EQ(plan.segments[0].hostStart, 4.0);
    EXPECT_DOUBLE_EQ(plan.segments[0].begin, 4.0 - kHalfSample);
    EXPECT_DOUBLE_EQ(plan.segments[0].end, 4.1 - kHalfSample);
}

TEST(PlaybackCursor, WindowsStopAsFarShortOfTheBlocksEndAsTheHostsPositionsStray)
{
    // Positions a third of a tick early, then three ticks late: the margin follows the larger stray, up to
    // a tick. A relocation forgets it.
    PlaybackCursor cursor;
    cursor.advance(blockAt(1.0));
    const double third = kMargin / 3.0;
    EXPECT_NEAR(cursor.advance(blockAt(1.0 + kBlockQuarters - third / 4.0)).segments[0].end,
                4.0 + 0.2 - third - kHalfSample - third, 1e-12);
    const double late = 1.0 + 2.0 * kBlockQuarters + 3.0 * kMargin / 4.0;
    EXPECT_NEAR(cursor.advance(blockAt(late)).segments[0].end, late * 4.0 + 0.1 - kHalfSample - kMargin,
                1e-12);
    cursor.relocate();
    EXPECT_DOUBLE_EQ(cursor.advance(blockAt(1.0)).segments[0].end, 4.1 - kHalfSample);
}

TEST(PlaybackCursor, BlocksWithinABlocksLengthOfThePredictionTileTheTimeline)
{
    // On time, rounded a little early or late, and a host whose position moves at 0.6 or 1.9 times the
    // reported tempo (a stale ramp tempo, an eighth-note tempo read as quarters).
    const double nextPositions[] = {1.0 + kBlockQuarters, 1.0 + kBlockQuarters - 1.0 / 1920.0,
                                    1.0 + kBlockQuarters + 1.0 / kSamplesPerStep / 4.0,
                                    1.0 + 0.6 * kBlockQuarters, 1.0 + 1.9 * kBlockQuarters};
    for (const double next : nextPositions)
    {
        PlaybackCursor cursor;
        const auto first = cursor.advance(blockAt(1.0));
        const auto second = cursor.advance(blockAt(next));
        EXPECT_DOUBLE_EQ(second.segments[0].begin, first.segments[0].end) << next;
        EXPECT_DOUBLE_EQ(second.segments[0].hostStart, next * 4.0) << next;
        EXPECT_FALSE(first.segments[0].continues);
        EXPECT_TRUE(second.segments[0].continues) << next;
    }
}

TEST(PlaybackCursor, AJumpOrARelocationStartsAfresh)
{
    const double jumps[] = {3.0, 1.0 + 2.1 * kBlockQuarters, 1.0 - 1.1 * kBlockQuarters};
    for (const double jump : jumps)
    {
        PlaybackCursor cursor;
        cursor.advance(blockAt(1.0));
        const auto plan = cursor.advance(blockAt(jump));
        EXPECT_DOUBLE_EQ(plan.segments[0].begin, jump * 4.0 - kHalfSample) << jump;
        EXPECT_FALSE(plan.segments[0].continues) << jump;
    }

    PlaybackCursor relocated;
    relocated.advance(blockAt(1.0));
    relocated.relocate();
    const double onTime = 1.0 + kBlockQuarters;
    const auto afterRelocation = relocated.advance(blockAt(onTime));
    EXPECT_DOUBLE_EQ(afterRelocation.segments[0].begin, onTime * 4.0 - kHalfSample);
    EXPECT_FALSE(afterRelocation.segments[0].continues);
}

TEST(PlaybackCursor, PlacesNotesAtTheRateThePositionMovesAtWhenTheReportedTempoDisagrees)
{
    // The host reports 120 BPM while its position moves at 150; after a step of motion the cursor follows
    // the motion. A change of the reported tempo is taken at its word again.
    PlaybackCursor cursor;
    const double quartersPerBlock = kBlock / kRate * 150.0 / 60.0;
    double ppq = 0.0;
    BlockPlan plan{};
    for (int block = 0; block < 40; ++block, ppq += quartersPerBlock)
        plan = cursor.advance(blockAt(ppq));
    EXPECT_NEAR(plan.samplesPerStep, kRate * 60.0 / 150.0 / 4.0, 1e-6);
    EXPECT_DOUBLE_EQ(cursor.advance(blockAt(ppq, 150.0)).samplesPerStep, kRate * 60.0 / 150.0 / 4.0);
    EXPECT_DOUBLE_EQ(cursor.advance(blockAt(ppq + quartersPerBlock, 140.0)).samplesPerStep,
                     kRate * 60.0 / 140.0 / 4.0);
}

TEST(PlaybackCursor, NothingFromBeyondTheHostsLoopEnd)
{
    // A two-bar loop (8 quarters) whose end lies a quarter of the way into the block.
    const LoopRange loop{0.0, 8.0};
    const double blockStart = 8.0 - 0.25 * kBlockQuarters;
    PlaybackCursor cursor;
    const auto plan = cursor.advance({blockStart, kBlock, kRate, kBpm, loop});
    ASSERT_EQ(plan.segmentCount, 2);
    EXPECT_DOUBLE_EQ(plan.segments[0].end, 32.0);
    const auto& wrapped = plan.segments[1];
    EXPECT_DOUBLE_EQ(wrapped.begin, 0.0);
    EXPECT_FALSE(wrapped.continues);
    EXPECT_NEAR(wrapped.hostStart, -0.025, 1e-12);
    EXPECT_NEAR(wrapped.end, 0.075 - kHalfSample, 1e-12);

    // The host goes on from the wrapped position: the next block continues.
    const auto next = cursor.advance({0.75 * kBlockQuarters, kBlock, kRate, kBpm, loop});
    EXPECT_DOUBLE_EQ(next.segments[0].begin, wrapped.end);
    EXPECT_TRUE(next.segments[0].continues);
}
