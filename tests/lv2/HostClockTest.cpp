#include "HostTransportModel.h"
#include "Lv2TransportClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using tolvane::lv2::TransportClock;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTick = 1.0 / host_model::kTicksPerQuarter;
const std::vector<uint32_t> kPeriods{64, 256, 1024, 2048};
const std::vector<uint32_t> kLongCycles{8192};

// Where the transport stops and where it starts again; no locate while `at` is 0.
struct Locate
{
    double at = 0.0;
    double to = 0.0;
};

struct Case
{
    const char* name;
    host_model::TempoMap map;
    double startQuarter;   // where the transport is located when it starts rolling
    double playedQuarters; // how far it rolls, counting on from a locate's target
    // How far the position moves before the clock has read the host's units: the clock reports them from the
    // first message at least this far on.
    double settleQuarters;
    double bpmTolerance; // relative to the rate at which the position moves
    Locate locate{};
    const std::vector<uint32_t>& periods = kPeriods;
};

struct Worst
{
    double error = 0.0;
    double atQuarter = 0.0;

    void note(double error_, double quarter)
    {
        if (error_ > error)
        {
            error = error_;
            atQuarter = quarter;
        }
    }
};

int64_t frameAt(const host_model::TempoMap& map, double quarter)
{
    return std::llround(map.secondsAt(quarter) * kRate);
}

// Ardour 7.3 sends a position every cycle, also while stopped; the clock must report the tempo map's
// quarter-note position (as a VST3 gets it, rounded to the tick) and the rate it moves at, from the first
// cycle after the settling motion and from the first cycle after a locate.
void playLikeArdour(const Case& c, uint32_t period, Worst& ppq, Worst& bpm)
{
    TransportClock clock(kRate);
    const auto send = [&](int64_t frame, double speed)
    {
        auto message = host_model::ardourPositionAt(c.map, frame, kRate);
        message.speed = speed;
        clock.receive(message);
        clock.advance(period);
    };
    const auto roll = [&](int64_t from, double endQuarter, double settle)
    {
        const double startQuarter = c.map.quartersAt(static_cast<double>(from) / kRate);
        int64_t frame = from;
        for (; c.map.quartersAt(static_cast<double>(frame) / kRate) <= endQuarter; frame += period)
        {
            const double exact = c.map.quartersAt(static_cast<double>(frame) / kRate);
            clock.receive(host_model::ardourPositionAt(c.map, frame, kRate));
            const double rate = c.map.quartersPerMinuteAt(exact);
            if (exact - startQuarter >= settle)
            {
                ppq.note(std::abs(clock.position().ppq.value_or(-1.0) - exact), exact);
                bpm.note(std::abs(clock.position().bpm.value_or(0.0) / rate - 1.0), exact);
            }
            clock.advance(period);
        }
        return frame;
    };
    const int64_t start = frameAt(c.map, c.startQuarter);
    if (c.locate.at == 0.0)
    {
        roll(start, c.startQuarter + c.playedQuarters, c.settleQuarters);
        return;
    }
    const int64_t stop = roll(start, c.locate.at, c.settleQuarters);
    const int64_t target = frameAt(c.map, c.locate.to);
    for (int cycle = 0; cycle < 3; ++cycle)
        send(stop, 0.0);
    for (int cycle = 0; cycle < 3; ++cycle)
        send(target, 0.0);
    roll(target, c.locate.to + c.playedQuarters, 0.0);
}
} // namespace

// The position within a tick of Ardour's quarter-note position, and the tempo the rate at which it moves, in
// meters whose beat is an eighth (where Ardour counts barBeat's fraction in quarters), with a tempo written
// in eighths from the first start, inside a ramp where Ardour keeps sending the ramp's start tempo, across
// meter changes, and after a locate back past a change rolled across or ahead past one never seen.
TEST(TransportClockInArdour, ReportsTheQuarterPositionAndTheRateItMovesAt)
{
    const double settle = 1.0 / 32.0;
    // The fraction's unit and then the tempo's note value, each from 1/240 quarter of motion.
    const double glance = 1.0 / 120.0;
    using Map = host_model::TempoMap;
    const Case cases[] = {
        {"6/8, 120 quarters a minute", {6, 8, 120.0, 120.0, 0.0, 4}, 0.0, 12.0, settle, 1.0e-6},
        {"7/8, 132 quarters a minute, from mid-beat",
         {7, 8, 132.0, 132.0, 0.0, 4},
         5.3,
         14.0,
         settle,
         1.0e-6},
        {"4/4, 240 eighths a minute", {4, 4, 120.0, 120.0, 0.0, 8}, 0.0, 12.0, glance, 1.0e-6},
        // The tempo names neither unit here: the tempo in the meter's beat is the likelier reading.
        {"6/8, 240 eighths a minute", {6, 8, 120.0, 120.0, 0.0, 8}, 0.0, 12.0, glance, 1.0e-6},
        {"12/8, 240 eighths a minute", {12, 8, 120.0, 120.0, 0.0, 8}, 0.0, 12.0, glance, 1.0e-6},
        {"6/8, 240 eighths a minute, from mid-beat", {6, 8, 120.0, 120.0, 0.0, 8}, 2.2, 12.0, glance, 1.0e-6},
        // Every cycle crosses a beat.
        {"6/8, 180 quarters a minute",
         {6, 8, 180.0, 180.0, 0.0, 4},
         0.0,
         48.0,
         glance,
         1.0e-6,
         {},
         kLongCycles},
        {"6/8, 240 quarters a minute",
         {6, 8, 240.0, 240.0, 0.0, 4},
         0.0,
         48.0,
         glance,
         1.0e-6,
         {},
         kLongCycles},
        {"ramp 160 to 100 over 4 bars of 4/4", {4, 4, 160.0, 100.0, 16.0, 4}, 0.0, 24.0, 0.0, 0.015},
        {"ramp 100 to 160 over 4 bars of 6/8", {6, 8, 100.0, 160.0, 12.0, 4}, 0.0, 18.0, settle, 0.015},
        // The ramp passes twice its start tempo, which says nothing of the note value.
        {"ramp 80 to 170 over 4 bars, stop, locate back",
         {4, 4, 80.0, 170.0, 16.0, 4},
         0.0,
         24.0,
         0.0,
         0.02,
         {20.0, 0.0}},
        {"ramp 100 to 160 in eighths over 4 bars of 4/4",
         {4, 4, 100.0, 160.0, 16.0, 8},
         0.0,
         24.0,
         glance,
         0.015},
        {"4/4 to 3/4 at bar 4", Map{4, 4, 120.0, 120.0, 0.0, 4, 3, 3, 4}, 0.0, 40.0, settle, 1.0e-6},
        {"4/4 to 7/8 at bar 5, locate back past it",
         Map{4, 4, 120.0, 120.0, 0.0, 4, 4, 7, 8},
         0.0,
         24.0,
         settle,
         1.0e-6,
         {30.0, 6.0}},
        {"6/8 to 4/4 at bar 3 in eighths, locate back past it",
         Map{6, 8, 120.0, 120.0, 0.0, 8, 2, 4, 4},
         0.0,
         16.0,
         glance,
         1.0e-6,
         {14.0, 1.3}},
        // Never rolled across: the frames since the last position tell where the change lies.
        {"4/4 to 3/4 at bar 4, locate ahead past it",
         Map{4, 4, 120.0, 120.0, 0.0, 4, 3, 3, 4},
         0.0,
         16.0,
         settle,
         1.0e-6,
         {4.0, 27.5}},
    };
    for (const auto& c : cases)
    {
        for (const auto period : c.periods)
        {
            Worst ppq;
            Worst bpm;
            playLikeArdour(c, period, ppq, bpm);
            const std::string where = std::string(c.name) + ", " + std::to_string(period) + " frames";
            EXPECT_LE(ppq.error, kTick) << where << ": position off at quarter " << ppq.atQuarter;
            EXPECT_LE(bpm.error, c.bpmTolerance) << where << ": tempo off at quarter " << bpm.atQuarter;
        }
    }
}

namespace
{
struct JalvCase
{
    const char* name;
    host_model::TempoMap map;
    int64_t startFrame;
    int locateCycle; // where jack_transport locates, sending a message; 0 for none
    int64_t locateFrame;
    bool everyCycle;     // a ramp: the master's tempo changes, so jalv sends every cycle
    bool sendsTwiceOnce; // a second message right after the first, as when the master settles
    bool musical;        // with a timebase master; without, only frame and speed
};

tolvane::lv2::PositionMessage jalvMessage(const JalvCase& c, int64_t frame)
{
    auto message = host_model::jalvPositionAt(c.map, frame, kRate);
    if (!c.musical)
        message = {message.frame, message.speed, {}, {}, {}, {}, {}, {}};
    return message;
}
} // namespace

// jalv sends a position only when the transport changes; between messages the clock runs on by itself, and
// whatever it reads from consecutive messages must not disturb what one message says.
TEST(TransportClockInJalv, StaysExactBetweenAndAcrossItsMessages)
{
    constexpr uint32_t period = 512;
    constexpr int cycles = 1200;
    const host_model::TempoMap fourFour{4, 4, 120.0, 120.0, 0.0, 4};
    const host_model::TempoMap sixEight{6, 8, 120.0, 120.0, 0.0, 4};
    const JalvCase cases[] = {
        {"4/4, a locate", fourFour, 0, 300, 1234567, false, false, true},
        {"6/8, a locate", sixEight, 0, 300, 1234567, false, false, true},
        {"6/8, from mid-beat, twice at the start", sixEight, 26000, 0, 0, false, true, true},
        {"6/8, ramp 100 to 160", {6, 8, 100.0, 160.0, 12.0, 4}, 0, 0, 0, true, false, true},
        {"frame and speed only, a locate", fourFour, 0, 300, 1234567, false, false, false},
    };
    for (const auto& c : cases)
    {
        TransportClock clock(kRate);
        Worst ppq;
        Worst bpm;
        int64_t frame = c.startFrame;
        for (int cycle = 0; cycle < cycles; ++cycle, frame += period)
        {
            if (c.locateCycle != 0 && cycle == c.locateCycle)
                frame = c.locateFrame;
            if (cycle == 0 || cycle == c.locateCycle || c.everyCycle || (c.sendsTwiceOnce && cycle == 1))
                clock.receive(jalvMessage(c, frame));
            const double exact = c.map.quartersAt(static_cast<double>(frame) / kRate);
            ppq.note(std::abs(clock.position().ppq.value_or(-1.0) - exact), exact);
            // Without a master no tempo is named, and the renderer keeps its own.
            const auto read = clock.position().bpm;
            bpm.note(c.musical ? std::abs(read.value_or(0.0) / c.map.quartersPerMinuteAt(exact) - 1.0)
                               : static_cast<double>(read.has_value()),
                     exact);
            clock.advance(period);
        }
        // The messages' single-precision barBeat and tempo are all that separate the clock from the map.
        EXPECT_LE(ppq.error, 1.0e-6) << c.name << ": position off at quarter " << ppq.atQuarter;
        EXPECT_LE(bpm.error, 1.0e-6) << c.name << ": tempo off at quarter " << bpm.atQuarter;
    }
}

// A host that follows LV2 strictly counts barBeat and the tempo in the meter's beat; sending every cycle, it
// shows its unit at the first beat change, from which the clock must be exact.
TEST(TransportClockInStrictHost, IsExactFromTheFirstBeatChange)
{
    const host_model::TempoMap sixEight{6, 8, 120.0, 120.0, 0.0, 4};
    for (const auto period : kPeriods)
    {
        TransportClock clock(kRate);
        Worst ppq;
        Worst bpm;
        for (int64_t frame = 0; frame < static_cast<int64_t>(6.0 * kRate); frame += period)
        {
            auto message = host_model::jalvPositionAt(sixEight, frame, kRate);
            message.beatsPerMinute = 240.0;
            clock.receive(message);
            const double exact = sixEight.quartersAt(static_cast<double>(frame) / kRate);
            if (exact >= 0.5 + static_cast<double>(period) / kRate * 2.0)
            {
                ppq.note(std::abs(clock.position().ppq.value_or(-1.0) - exact), exact);
                bpm.note(std::abs(clock.position().bpm.value_or(0.0) / 120.0 - 1.0), exact);
            }
            clock.advance(period);
        }
        EXPECT_LE(ppq.error, 1.0e-6) << period << " frames: position off at quarter " << ppq.atQuarter;
        EXPECT_LE(bpm.error, 1.0e-6) << period << " frames: tempo off at quarter " << bpm.atQuarter;
    }
}
