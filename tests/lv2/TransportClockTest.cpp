/*
 * Tests TransportClock, which turns the host's position messages into a quarter-note position and
 * carries it forward by frame counts between them. Each test makes a clock at 48 kHz, feeds it
 * PositionMessage values through receive, moves it with advance and reads position().
 * ardourMessage builds the messages that carry a bar and a beat within the bar. The cases cover
 * positions derived from bar and beat, from time:beat or from the frame, running on between
 * messages, stop, locate, tempo change, fields a later message leaves out, and locating across
 * many meter changes.
 */
#include "Lv2TransportClock.h"

#include <gtest/gtest.h>

#include <cmath>

using tolvane::lv2::PositionMessage;
using tolvane::lv2::TransportClock;

namespace
{
constexpr double kRate = 48000.0;

// What Ardour sends every cycle while rolling: bar and beat within the bar, never time:beat.
PositionMessage ardourMessage(int64_t bar, double barBeat, double bpm = 120.0, double speed = 1.0)
{
    PositionMessage message;
    message.frame = 0;
    message.speed = speed;
    message.bar = bar;
    message.barBeat = barBeat;
    message.beatUnit = 4;
    message.beatsPerBar = 4.0;
    message.beatsPerMinute = bpm;
    return message;
}

double ppqAfter(const TransportClock& clock)
{
    // A missing ppq reads as -1, so it fails every check here, since all expected positions are
    // zero or more.
    return clock.position().ppq.value_or(-1.0);
}
} // namespace

TEST(TransportClock, ReportsNothingBeforeTheHostSendsAPosition)
{
    TransportClock clock(kRate);
    clock.advance(512);
    EXPECT_FALSE(clock.hasPosition());
}

TEST(TransportClock, TakesQuarterNotesFromWhicheverFieldsTheHostSends)
{
    struct Case
    {
        const char* name;
        PositionMessage message;
        double ppq;
    };
    auto sixEight = ardourMessage(1, 3.0);
    sixEight.beatsPerBar = 6.0;
    sixEight.beatUnit = 8;
    auto withBeat = ardourMessage(1, 3.0);
    withBeat.beat = 10.0;
    PositionMessage frameOnly;
    frameOnly.frame = 96000;
    frameOnly.speed = 1.0;
    auto frameAtTempo = frameOnly;
    frameAtTempo.beatsPerMinute = 90.0;

    // Worked values: bar 2 in 4/4 is 8 quarters, plus 1.5 gives 9.5. Bar 1 in 6/8 is 6 eighths, or
    // 3 quarters, and 3 eighths add 1.5, giving 4.5. 96000 frames at 48 kHz are 2 s, which is 4
    // quarters at 120 bpm or 3 quarters at 90 bpm.
    const Case cases[] = {
        {"bar and beat in 4/4", ardourMessage(2, 1.5), 9.5},
        {"bar and beat in 6/8", sixEight, 4.5},
        {"time:beat wins", withBeat, 10.0},
        {"frame at the default tempo", frameOnly, 4.0},
        {"frame at the given tempo", frameAtTempo, 3.0},
    };
    for (const auto& c : cases)
    {
        TransportClock clock(kRate);
        clock.receive(c.message);
        EXPECT_DOUBLE_EQ(ppqAfter(clock), c.ppq) << c.name;
        EXPECT_TRUE(clock.position().playing) << c.name;
    }
}

TEST(TransportClock, RunsOnBetweenMessagesWithoutDrift)
{
    TransportClock clock(kRate);
    clock.receive(ardourMessage(0, 0.0, 125.0));
    for (int cycle = 0; cycle < 1000; ++cycle)
        clock.advance(512);

    const double seconds = 1000.0 * 512.0 / kRate;
    // 1000 cycles of 512 frames are 10.667 s, which is 22.22 quarters at 125 bpm, so the bar is 5
    // in 4/4. The tight tolerance shows the total is not built up from rounded per-cycle steps.
    EXPECT_NEAR(ppqAfter(clock), seconds * 125.0 / 60.0, 1.0e-9);
    EXPECT_EQ(clock.position().frame.value_or(-1), 512000);
    EXPECT_EQ(clock.position().bar.value_or(-1), static_cast<int64_t>(seconds * 125.0 / 60.0 / 4.0));
}

TEST(TransportClock, StandsStillWhileStopped)
{
    TransportClock clock(kRate);
    // Speed 0 stops the clock at bar 3, which is 12 quarters, and 4800 frames of advance leave it
    // there.
    clock.receive(ardourMessage(3, 0.0, 120.0, 0.0));
    clock.advance(4800);
    EXPECT_FALSE(clock.position().playing);
    EXPECT_DOUBLE_EQ(ppqAfter(clock), 12.0);
}

TEST(TransportClock, StopLocateAndTempoChangesWinAtOnce)
{
    TransportClock clock(kRate);
    clock.receive(ardourMessage(0, 0.0));
    // 24000 frames are 0.5 s, one quarter at 120 bpm.
    clock.advance(24000);
    ASSERT_DOUBLE_EQ(ppqAfter(clock), 1.0);

    clock.receive(ardourMessage(8, 0.0));
    EXPECT_DOUBLE_EQ(ppqAfter(clock), 32.0) << "locate";

    clock.receive(ardourMessage(8, 0.0, 60.0));
    // At the new 60 bpm, 0.5 s adds only half a quarter: 32 becomes 32.5.
    clock.advance(24000);
    EXPECT_DOUBLE_EQ(ppqAfter(clock), 32.5) << "tempo";
    EXPECT_DOUBLE_EQ(clock.position().bpm.value_or(0.0), 60.0);

    // Bar 8, beat 2 is 34 quarters. Speed 0 then keeps it there through the advance.
    clock.receive(ardourMessage(8, 2.0, 60.0, 0.0));
    clock.advance(24000);
    EXPECT_FALSE(clock.position().playing) << "stop";
    EXPECT_DOUBLE_EQ(ppqAfter(clock), 34.0);
}

TEST(TransportClock, KeepsTheMeterAndTempoThatALaterMessageLeavesOut)
{
    TransportClock clock(kRate);
    clock.receive(ardourMessage(0, 0.0, 100.0));
    PositionMessage bare;
    bare.bar = 2;
    bare.barBeat = 0.0;
    // This message has no meter, tempo or speed. Bar 2 still lands on 8 because the 4 beats per
    // bar are kept, and playing is kept from the earlier speed of 1.
    clock.receive(bare);
    EXPECT_DOUBLE_EQ(ppqAfter(clock), 8.0);
    EXPECT_DOUBLE_EQ(clock.position().bpm.value_or(0.0), 100.0);
    EXPECT_TRUE(clock.position().playing);
}

// Bars alternate between 4/4 and 3/4, as Ardour names them rolling at 120 quarters a minute; every locate
// back lands exactly, however many changes lie before it.
TEST(TransportClock, RemembersEveryMeterChangeItRolledAcross)
{
    constexpr uint32_t period = 1024;
    // Each pair of bars spans 4 + 3 = 7 quarters, and an odd bar starts 4 quarters into its pair.
    // For example, bar 3 starts at 7 + 4 = 11.
    const auto barStart = [](int64_t bar)
    { return 7.0 * static_cast<double>(bar / 2) + (bar % 2 == 1 ? 4.0 : 0.0); };
    // Finds the bar holding the position by a linear search. The frame is the position at 120 bpm,
    // 2 quarters a second, so frame = quarters × rate / 2.
    const auto messageAt = [&](double quarters, double speed)
    {
        int64_t bar = 0;
        while (barStart(bar + 1) <= quarters)
            ++bar;
        auto message = ardourMessage(bar, quarters - barStart(bar), 120.0, speed);
        message.beatsPerBar = bar % 2 == 1 ? 3.0 : 4.0;
        message.frame = std::llround(quarters * kRate / 2.0);
        return message;
    };
    TransportClock clock(kRate);
    // 1024 / 48000 × 2 ≈ 0.0427 quarters per cycle.
    const double quartersPerCycle = period / kRate * 2.0;
    for (int cycle = 0; cycle * quartersPerCycle < 200.0; ++cycle)
    {
        // Positions are rounded to a multiple of 1/1920 quarter.
        const double quarters = std::round(cycle * quartersPerCycle * 1920.0) / 1920.0;
        clock.receive(messageAt(quarters, 1.0));
        ASSERT_NEAR(ppqAfter(clock), quarters, 1.0e-6) << "rolling at quarter " << quarters;
        clock.advance(period);
    }
    // These are locates while stopped, forwards and backwards out of order. For 180.25, pair 25
    // starts at 175, so odd bar 51 (3/4) starts at 179 with bar beat 1.25. The clock has to know
    // the meters of bars 0 to 50 to get 179 back.
    for (const double quarters : {5.0, 12.5, 180.25, 2.0, 195.0})
    {
        clock.receive(messageAt(quarters, 0.0));
        EXPECT_NEAR(ppqAfter(clock), quarters, 1.0e-6) << "located to quarter " << quarters;
    }
}
