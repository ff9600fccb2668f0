#pragma once

#include "Lv2TransportClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// A host's tempo map and the time:Position messages that Ardour 7.3 and jalv (with a JACK timebase master)
// send an LV2 from it.
namespace host_model
{
constexpr double kTicksPerQuarter = 1920.0;

struct TempoMap
{
    int divisions = 4; // the meter: beats in a bar
    int noteValue = 4; // the meter: the beat's note value
    double startQuartersPerMinute = 120.0;
    double endQuartersPerMinute = 120.0; // reached at rampQuarters, linearly in position; constant after
    double rampQuarters = 0.0;
    int tempoNoteType = 4; // the note value the tempo is written in
    // A change of meter at the start of bar changeBar (0-based); none while changeBar is 0.
    int changeBar = 0;
    int changedDivisions = 4;
    int changedNoteValue = 4;

    bool ramps() const { return rampQuarters > 0.0 && startQuartersPerMinute != endQuartersPerMinute; }

    double quartersPerMinuteAt(double quarters) const
    {
        if (!ramps() || quarters >= rampQuarters)
            return endQuartersPerMinute;
        return startQuartersPerMinute +
               (endQuartersPerMinute - startQuartersPerMinute) * quarters / rampQuarters;
    }

    // The exact quarter-note position `seconds` after the map's start.
    double quartersAt(double seconds) const
    {
        if (!ramps())
            return endQuartersPerMinute * seconds / 60.0;
        // The tempo rises or falls linearly with the position, so the position grows exponentially in time.
        const double perQuarter = (endQuartersPerMinute - startQuartersPerMinute) / rampQuarters;
        const double rampSeconds =
            60.0 / perQuarter * std::log(endQuartersPerMinute / startQuartersPerMinute);
        if (seconds < rampSeconds)
            return startQuartersPerMinute / perQuarter * std::expm1(perQuarter * seconds / 60.0);
        return rampQuarters + endQuartersPerMinute * (seconds - rampSeconds) / 60.0;
    }

    // The seconds after the map's start at which the position reaches `quarters`.
    double secondsAt(double quarters) const
    {
        if (!ramps())
            return quarters * 60.0 / endQuartersPerMinute;
        const double perQuarter = (endQuartersPerMinute - startQuartersPerMinute) / rampQuarters;
        const double inRamp = std::min(quarters, rampQuarters);
        const double seconds = 60.0 / perQuarter * std::log1p(perQuarter * inRamp / startQuartersPerMinute);
        return seconds + (quarters - inRamp) * 60.0 / endQuartersPerMinute;
    }

    // The meter at `quarters`, the bar it starts counting from and that bar's quarter.
    struct MeterSection
    {
        int divisions;
        int noteValue;
        int64_t firstBar;
        double firstQuarter;
    };
    MeterSection meterAt(double quarters) const
    {
        const double changeQuarter = changeBar * divisions * 4.0 / noteValue;
        if (changeBar == 0 || quarters < changeQuarter)
            return {divisions, noteValue, 0, 0.0};
        return {changedDivisions, changedNoteValue, changeBar, changeQuarter};
    }

    // What Ardour sends as time:beatsPerMinute: the tempo in its own note value, and inside a ramp the
    // ramp's start tempo.
    double sentBeatsPerMinuteAt(double quarters) const
    {
        const double quartersPerMinute =
            ramps() && quarters < rampQuarters ? startQuartersPerMinute : endQuartersPerMinute;
        return quartersPerMinute * tempoNoteType / 4.0;
    }
};

// Ardour's message, sent every cycle, at transport frame `frame`: the position rounded to the tick, bar
// 0-based, and barBeat the beat's index plus its ticks over 1920 whatever the beat's note value; floats where
// Ardour forges floats.
inline tolvane::lv2::PositionMessage ardourPositionAt(const TempoMap& map, int64_t frame, double sampleRate)
{
    const double quarters = map.quartersAt(static_cast<double>(frame) / sampleRate);
    const auto meter = map.meterAt(quarters);
    const int64_t ticks = std::llround((quarters - meter.firstQuarter) * kTicksPerQuarter);
    const int64_t ticksPerBeat = static_cast<int64_t>(kTicksPerQuarter) * 4 / meter.noteValue;
    const int64_t beats = ticks / ticksPerBeat;

    tolvane::lv2::PositionMessage message;
    message.frame = frame;
    message.speed = 1.0;
    message.bar = meter.firstBar + beats / meter.divisions;
    message.barBeat = static_cast<float>(beats % meter.divisions) +
                      static_cast<float>(ticks - beats * ticksPerBeat) / static_cast<float>(kTicksPerQuarter);
    message.beatUnit = meter.noteValue;
    message.beatsPerBar = static_cast<float>(meter.divisions);
    message.beatsPerMinute = static_cast<float>(map.sentBeatsPerMinuteAt(quarters));
    return message;
}

// jalv's message, sent when the transport changes (a tempo that changes every cycle sends one every cycle):
// barBeat strictly in beats of the meter, the tempo in quarters per minute as the master reports it.
inline tolvane::lv2::PositionMessage jalvPositionAt(const TempoMap& map, int64_t frame, double sampleRate)
{
    const double quarters = map.quartersAt(static_cast<double>(frame) / sampleRate);
    const double beats = quarters * map.noteValue / 4.0;
    const auto bar = static_cast<int64_t>(std::floor(beats / map.divisions));

    tolvane::lv2::PositionMessage message;
    message.frame = frame;
    message.speed = 1.0;
    message.bar = bar;
    message.barBeat = static_cast<float>(beats - static_cast<double>(bar * map.divisions));
    message.beatUnit = map.noteValue;
    message.beatsPerBar = static_cast<float>(map.divisions);
    message.beatsPerMinute = static_cast<float>(map.quartersPerMinuteAt(quarters));
    return message;
}
} // namespace host_model
