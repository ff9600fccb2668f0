#include "PlaybackCursor.h"

#include <gtest/gtest.h>

namespace
{
// 48 kHz at 120 bpm: 6000 samples a step, a 600-sample block is a tenth of a step.
constexpr double kSamplesPerStep = 6000.0;
constexpr int kBlock = 600;
constexpr double kHalfSample = 0.5 / kSamplesPerStep;
constexpr double kBlockQuarters = 0.1 / 4.0;
} // namespace

TEST(PlaybackCursor, AFirstBlockStartsHalfASampleBeforeTheHostPosition)
{
    PlaybackCursor cursor;
    const auto window = cursor.advance(1.0, kBlock, kSamplesPerStep);
    EXPECT_DOUBLE_EQ(window.hostStart, 4.0);
    EXPECT_DOUBLE_EQ(window.begin, 4.0 - kHalfSample);
    EXPECT_DOUBLE_EQ(window.end, 4.1 - kHalfSample);
}

TEST(PlaybackCursor, BlocksWithinTheSlackTileTheTimeline)
{
    // Exactly on time, a rounded position a little early and one a little late: each block begins where
    // the one before ended.
    const double nextPositions[] = {1.0 + kBlockQuarters, 1.0 + kBlockQuarters - 1.0 / 1920.0 / 4.0,
                                    1.0 + kBlockQuarters + 1.0 / kSamplesPerStep / 4.0};
    for (const double next : nextPositions)
    {
        PlaybackCursor cursor;
        const auto first = cursor.advance(1.0, kBlock, kSamplesPerStep);
        const auto second = cursor.advance(next, kBlock, kSamplesPerStep);
        EXPECT_DOUBLE_EQ(second.begin, first.end) << next;
        EXPECT_DOUBLE_EQ(second.hostStart, next * 4.0) << next;
    }
}

TEST(PlaybackCursor, AJumpOrARelocationStartsAfresh)
{
    PlaybackCursor jumped;
    jumped.advance(1.0, kBlock, kSamplesPerStep);
    EXPECT_DOUBLE_EQ(jumped.advance(3.0, kBlock, kSamplesPerStep).begin, 12.0 - kHalfSample);

    // One sample late, which a following block would absorb.
    const double oneSampleLate = 1.0 + kBlockQuarters + 1.0 / kSamplesPerStep / 4.0;
    PlaybackCursor relocated;
    relocated.advance(1.0, kBlock, kSamplesPerStep);
    relocated.relocate();
    EXPECT_DOUBLE_EQ(relocated.advance(oneSampleLate, kBlock, kSamplesPerStep).begin,
                     oneSampleLate * 4.0 - kHalfSample);
}
