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
    ASSERT_EQ(plan.segmentCount(), 1);
    EXPECT_DOUBLE_EQ(plan.samplesPerStep, kSamplesPerStep);
    EXPECT_DOUBLE_EQ(plan.segment(0).hostStart, 4.0);
    EXPECT_DOUBLE_EQ(plan.segment(0).begin, 4.0 - kHalfSample);
    EXPECT_DOUBLE_EQ(plan.segment(0).end, 4.1 - kHalfSample);
}

TEST(PlaybackCursor, WindowsStopAsFarShortOfTheBlocksEndAsTheHostsPositionsStrayAndRememberItAfterAStop)
{
    // Positions a third of a tick early: the margin follows. Three ticks late is no rounding, and a stop
    // keeps what the host has shown.
    PlaybackCursor cursor;
    cursor.advance(blockAt(1.0));
    const double third = kMargin / 3.0;
    EXPECT_NEAR(cursor.advance(blockAt(1.0 + kBlockQuarters - third / 4.0)).segment(0).end,
                4.0 + 0.2 - third - kHalfSample - third, 1e-12);
    const double late = 1.0 + 2.0 * kBlockQuarters + 3.0 * kMargin / 4.0;
    EXPECT_NEAR(cursor.advance(blockAt(late)).segment(0).end, late * 4.0 + 0.1 - kHalfSample - third, 1e-12);
    cursor.relocate();
    EXPECT_NEAR(cursor.advance(blockAt(1.0)).segment(0).end, 4.1 - kHalfSample - third, 1e-12);
}

TEST(PlaybackCursor, AHostReportingExactPositionsShowsNoStray)
{
    // Positions computed from the sample count carry floating-point noise far below a sample, and a tempo
    // change inside a block moves the next position by much more: neither is the host's rounding.
    PlaybackCursor cursor;
    const double rates[] = {44100.0, 40004.0};
    int64_t sample = 0;
    double ppq = 0.0;
    double bpm = 119.0;
    for (int block = 0; block < 2000; ++block)
    {
        const int numSamples = 441 + block % 7;
        const double rate = rates[block / 1000];
        const HostBlock host{ppq, numSamples, rate, bpm, std::nullopt};
        const auto window = cursor.advance(host).segment(0);
        // A cursor that knows nothing of this host keeps no margin.
        const auto unbiased = PlaybackCursor().advance(host).segment(0);
        EXPECT_EQ(window.end, std::max(window.begin, unbiased.end)) << block;
        sample += numSamples;
        ppq = static_cast<double>(sample) / rate * bpm / 60.0;
        if (block % 300 == 299)
        {
            // The new tempo took over a third of the way into the block.
            ppq -= numSamples * 2.0 / 3.0 / rate * 17.0 / 60.0;
            bpm += 17.0;
        }
        else if (block % 300 > 0)
        {
            ppq = static_cast<double>(sample) / rate * bpm / 60.0;
        }
    }
}

TEST(PlaybackCursor, BlocksThatFitTheMotionTileTheTimeline)
{
    // On time, rounded a little early or late, and a host whose position moves at 0.6 to 3 times the
    // reported tempo (a stale ramp tempo, a tempo in other notes read as quarters): its first motion after
    // a start sets the pace.
    // The position a block after 1.0, and the pace the host then moves at, relative to the reported one.
    const std::pair<double, double> nextPositions[] = {
        {1.0 + kBlockQuarters, 1.0},
        {1.0 + kBlockQuarters - 1.0 / 1920.0, 1.0},
        {1.0 + kBlockQuarters + 1.0 / kSamplesPerStep / 4.0, 1.0},
        {1.0 + 0.6 * kBlockQuarters, 0.6},
        {1.0 + 1.9 * kBlockQuarters, 1.9},
        {1.0 + 2.0 * kBlockQuarters, 2.0},
        {1.0 + 3.0 * kBlockQuarters, 3.0}};
    for (const auto& [next, pace] : nextPositions)
    {
        PlaybackCursor cursor;
        const auto first = cursor.advance(blockAt(1.0));
        const auto second = cursor.advance(blockAt(next));
        EXPECT_DOUBLE_EQ(second.segment(0).begin, first.segment(0).end) << next;
        EXPECT_DOUBLE_EQ(second.segment(0).hostStart, next * 4.0) << next;
        EXPECT_FALSE(first.segment(0).continues);
        EXPECT_TRUE(second.segment(0).continues) << next;
        const auto third = cursor.advance(blockAt(1.0 + 2.0 * pace * kBlockQuarters));
        EXPECT_DOUBLE_EQ(third.segment(0).begin, second.segment(0).end) << next;
        EXPECT_NEAR(third.samplesPerStep, kSamplesPerStep / pace, 1e-6 * kSamplesPerStep) << next;
    }
}

TEST(PlaybackCursor, AJumpStartsAfreshWithoutBeingTakenAsTempoOrStray)
{
    // Locates after steady playback: far ahead, half a block ahead, and back by half and by one block.
    const double jumps[] = {20.0 * kBlockQuarters, 0.5 * kBlockQuarters, -0.5 * kBlockQuarters,
                            -1.1 * kBlockQuarters};
    for (const double jump : jumps)
    {
        PlaybackCursor cursor;
        double ppq = 1.0;
        for (int block = 0; block < 4; ++block, ppq += kBlockQuarters)
            cursor.advance(blockAt(ppq));
        ppq += jump;
        const auto jumped = cursor.advance(blockAt(ppq));
        EXPECT_DOUBLE_EQ(jumped.segment(0).begin, ppq * 4.0 - kHalfSample) << jump;
        EXPECT_DOUBLE_EQ(jumped.samplesPerStep, kSamplesPerStep) << jump;
        EXPECT_FALSE(jumped.segment(0).continues) << jump;
        const auto next = cursor.advance(blockAt(ppq + kBlockQuarters));
        EXPECT_DOUBLE_EQ(next.segment(0).begin, jumped.segment(0).end) << jump;
        EXPECT_DOUBLE_EQ(next.segment(0).end, (ppq + 2.0 * kBlockQuarters) * 4.0 - kHalfSample) << jump;
        EXPECT_DOUBLE_EQ(next.samplesPerStep, kSamplesPerStep) << jump;
    }

    PlaybackCursor relocated;
    relocated.advance(blockAt(1.0));
    relocated.relocate();
    const double onTime = 1.0 + kBlockQuarters;
    const auto afterRelocation = relocated.advance(blockAt(onTime));
    EXPECT_DOUBLE_EQ(afterRelocation.segment(0).begin, onTime * 4.0 - kHalfSample);
    EXPECT_FALSE(afterRelocation.segment(0).continues);
}

TEST(PlaybackCursor, AStalledPositionPlaysNothingNewAndPlaybackResumesWhereItLeftOff)
{
    PlaybackCursor cursor;
    cursor.advance(blockAt(1.0));
    const auto before = cursor.advance(blockAt(1.0 + kBlockQuarters));
    for (int block = 0; block < 5; ++block)
    {
        const auto stalled = cursor.advance(blockAt(1.0 + kBlockQuarters));
        EXPECT_DOUBLE_EQ(stalled.segment(0).begin, before.segment(0).end);
        EXPECT_DOUBLE_EQ(stalled.segment(0).end, before.segment(0).end);
    }
    const auto moving = cursor.advance(blockAt(1.0 + 2.0 * kBlockQuarters));
    EXPECT_DOUBLE_EQ(moving.segment(0).begin, before.segment(0).end);
    EXPECT_DOUBLE_EQ(moving.segment(0).end, 4.0 + 0.3 - kHalfSample);
    EXPECT_DOUBLE_EQ(moving.samplesPerStep, kSamplesPerStep);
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
    ASSERT_EQ(plan.segmentCount(), 2);
    // A start in the last half sample before the loop end would sound at the wrap's sample: none plays.
    EXPECT_DOUBLE_EQ(plan.segment(0).end, 32.0 - kHalfSample);
    EXPECT_EQ(plan.segment(0).lastSample, 149);
    const auto wrapped = plan.segment(1);
    EXPECT_DOUBLE_EQ(wrapped.begin, 0.0);
    EXPECT_FALSE(wrapped.continues);
    EXPECT_NEAR(wrapped.hostStart, -0.025, 1e-12);
    EXPECT_NEAR(wrapped.end, 0.075 - kHalfSample, 1e-12);
    EXPECT_EQ(wrapped.firstSample, 150);

    // The host goes on from the wrapped position: the next block continues.
    const auto next = cursor.advance({0.75 * kBlockQuarters, kBlock, kRate, kBpm, loop});
    EXPECT_DOUBLE_EQ(next.segment(0).begin, wrapped.end);
    EXPECT_TRUE(next.segment(0).continues);

    // A block that ends on the loop end: the host wraps between blocks, and the next block's timeline starts
    // over at the loop start, so nothing played before the wrap counts as played in it.
    PlaybackCursor atEnd;
    const auto last = atEnd.advance({8.0 - kBlockQuarters, kBlock, kRate, kBpm, loop});
    ASSERT_EQ(last.segmentCount(), 1);
    const auto first = atEnd.advance({0.0, kBlock, kRate, kBpm, loop});
    EXPECT_DOUBLE_EQ(first.segment(0).begin, 0.0);
    EXPECT_FALSE(first.segment(0).continues);
}

TEST(PlaybackCursor, ABlockReportedAtOrPastTheLoopEndPlaysFromTheLoopStart)
{
    // A host that rounds its positions reports a block truly a few samples short of the loop end at the end
    // itself, or a hair beyond it: nothing from beyond the loop end plays, and the loop starts at once.
    const LoopRange loop{0.0, 3.0};
    for (const double reported : {3.0, 3.0 + 1.0 / 1920.0})
    {
        PlaybackCursor cursor;
        cursor.advance({3.0 - kBlockQuarters, kBlock, kRate, kBpm, loop});
        const auto plan = cursor.advance({reported, kBlock, kRate, kBpm, loop});
        // The block's starts all lie on the new pass.
        const auto pass = plan.segment(plan.segmentCount() - 1);
        for (int index = 0; index + 1 < plan.segmentCount(); ++index)
            EXPECT_LT(plan.segment(index).lastSample, plan.segment(index).firstSample) << reported;
        EXPECT_EQ(pass.firstSample, 0) << reported;
        EXPECT_DOUBLE_EQ(pass.begin, 0.0) << reported;
        EXPECT_DOUBLE_EQ(pass.hostStart, 0.0) << reported;
        EXPECT_FALSE(pass.continues) << reported;
    }
}

TEST(PlaybackCursor, ALoopShorterThanTheBlockPlaysEveryPassTheBlockHolds)
{
    // A loop of a fortieth of a step (150 samples) from quarter 1, entered 50 samples before its end: passes
    // start at samples 50, 200, 350 and 500, and the last one runs on into the next block.
    const double loopQuarters = 0.025 / 4.0;
    const LoopRange loop{1.0, 1.0 + loopQuarters};
    PlaybackCursor cursor;
    const double blockStart = 1.0 + loopQuarters - 50.0 / kSamplesPerStep / 4.0;
    const auto plan = cursor.advance({blockStart, kBlock, kRate, kBpm, loop});
    ASSERT_EQ(plan.segmentCount(), 5);
    EXPECT_EQ(plan.segment(0).lastSample, 49);
    for (int pass = 1; pass < 5; ++pass)
    {
        const auto segment = plan.segment(pass);
        EXPECT_EQ(segment.firstSample, 50 + 150 * (pass - 1)) << pass;
        EXPECT_EQ(segment.lastSample, pass < 4 ? 50 + 150 * pass - 1 : kBlock - 1) << pass;
        EXPECT_DOUBLE_EQ(segment.begin, 4.0) << pass;
        EXPECT_FALSE(segment.continues) << pass;
    }
    EXPECT_NEAR(plan.segment(4).end, 4.0 + 100.0 / kSamplesPerStep - kHalfSample, 1e-12);
    // The host goes on inside the last pass.
    const auto next = cursor.advance({1.0 + 100.0 / kSamplesPerStep / 4.0, kBlock, kRate, kBpm, loop});
    EXPECT_TRUE(next.segment(0).continues);
    EXPECT_DOUBLE_EQ(next.segment(0).begin, plan.segment(4).end);
}
