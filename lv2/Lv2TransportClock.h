#pragma once

#include "BarBeatUnit.h"
#include "MeterMap.h"
#include "TempoReading.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tolvane::lv2
{
// The fields of one time:Position message as the host sent them; any may be missing.
struct PositionMessage
{
    std::optional<int64_t> frame;
    std::optional<double> speed;
    std::optional<int64_t> bar;
    std::optional<double> barBeat;
    std::optional<double> beat;
    std::optional<int> beatUnit;
    std::optional<double> beatsPerBar;
    std::optional<double> beatsPerMinute;
};

// The host's transport as the play head reports it for one cycle.
struct TransportPosition
{
    bool playing = false;
    std::optional<double> ppq;
    std::optional<double> bpm;
    std::optional<int64_t> frame;
    std::optional<int64_t> bar;
    std::optional<int> beatUnit;
    std::optional<double> beatsPerBar;
};

// LV2 hosts send time:Position only now and then (jalv: when the transport changes; Ardour: every cycle, but
// without time:beat), so the position is kept between messages and runs on by each cycle's length while the
// transport moves. A message replaces it at once: stop, locate and tempo changes win. Bar and beat become
// quarters through the meters named so far (MeterMap). Where messages come in consecutive cycles, their
// motion against the frames shows what a single message leaves open: the unit of barBeat's fraction and of
// the tempo (BarBeatUnit, TempoReading). No allocation, no locks.
class TransportClock
{
  public:
    explicit TransportClock(double sampleRateIn)
        : sampleRate(std::isfinite(sampleRateIn) && sampleRateIn > 0.0 ? sampleRateIn : 44100.0),
          tempo(sampleRate)
    {
    }

    bool hasPosition() const { return received; }
    const TransportPosition& position() const { return current; }

    void receive(const PositionMessage& message)
    {
        const auto expected = expectedQuarters(message);
        const double previousSpeed = speed;
        const auto previousFrame = current.frame;
        received = true;
        keepIfGiven(current.beatUnit, positiveOnly(message.beatUnit));
        keepIfGiven(current.beatsPerBar, positiveOnly(message.beatsPerBar));
        keepIfGiven(given, positiveOnly(message.beatsPerMinute));
        keepIfGiven(current.frame, message.frame);
        if (message.speed && std::isfinite(*message.speed))
            speed = *message.speed;
        current.playing = speed != 0.0;
        const bool oneCycleOn = speed > 0.0 && speed == previousSpeed && cyclesSinceMessage == 1 &&
                                message.frame && previousFrame && *message.frame == *previousFrame;
        tempo.setGiven(given.value_or(defaultBpm), oneCycleOn);

        const auto barBeat = barBeatOf(message);
        if (!oneCycleOn || !barBeat || !previousBarBeat)
            unit.restart();
        else if (unit.observe(*previousBarBeat, *barBeat, framesSinceMessage, given.value_or(defaultBpm),
                              sampleRate))
        {
            // The motion is measured afresh in the new reading, from the previous message read again.
            tempo.restart();
            previousMusical = meters.startOf(previousBarBeat->bar) + unit.quartersIntoBar(*previousBarBeat);
            tempo.observe(*previousMusical, 0.0);
        }

        const auto musical = musicalQuartersOf(message, barBeat, expected, oneCycleOn);
        if (!oneCycleOn || !musical || !previousMusical || *musical < *previousMusical)
            tempo.restart();
        if (musical)
            tempo.observe(*musical, framesSinceMessage);
        previousMusical = musical;
        previousBarBeat = barBeat;
        if (given || tempo.measuresMotion())
            current.bpm = tempo.quartersPerMinute();

        if (musical)
            current.ppq = musical;
        else if (message.frame)
            current.ppq =
                static_cast<double>(*message.frame) / sampleRate * current.bpm.value_or(defaultBpm) / 60.0;
        current.bar = barOf(current.ppq);
        cyclesSinceMessage = 0;
        framesSinceMessage = 0.0;
    }

    // After a cycle of `frames` samples has been rendered at the current position.
    void advance(uint32_t frames)
    {
        ++cyclesSinceMessage;
        if (speed == 0.0)
            return;
        const auto moved = static_cast<double>(frames) * speed;
        framesSinceMessage += moved;
        if (current.frame)
            *current.frame += static_cast<int64_t>(std::llround(moved));
        if (current.ppq)
            *current.ppq += moved / sampleRate * current.bpm.value_or(defaultBpm) / 60.0;
        current.bar = barOf(current.ppq);
    }

  private:
    // Until the host names a tempo, frames count at the renderer's own default.
    static constexpr double defaultBpm = 120.0;

    template <typename T> static std::optional<T> positiveOnly(std::optional<T> value)
    {
        if (value && std::isfinite(static_cast<double>(*value)) && *value > 0)
            return value;
        return std::nullopt;
    }

    template <typename T> static void keepIfGiven(std::optional<T>& kept, std::optional<T> given)
    {
        if (given)
            kept = given;
    }

    double quartersPerBeat() const { return 4.0 / current.beatUnit.value_or(4); }

    // Where the clock's own motion puts the message: its position so far run on by the frames the host
    // moved since, at the tempo read.
    std::optional<double> expectedQuarters(const PositionMessage& message) const
    {
        if (!current.ppq || !current.frame || !message.frame)
            return std::nullopt;
        const auto frames = static_cast<double>(*message.frame - *current.frame);
        return *current.ppq + frames / sampleRate * current.bpm.value_or(defaultBpm) / 60.0;
    }

    std::optional<BarBeat> barBeatOf(const PositionMessage& message) const
    {
        if (!message.bar || !message.barBeat || !std::isfinite(*message.barBeat) || !current.beatsPerBar)
            return std::nullopt;
        return BarBeat{*message.bar, *message.barBeat,
                       Meter{*current.beatsPerBar, current.beatUnit.value_or(4)}};
    }

    // time:beat counts beats of the meter's unit from the start; bar and barBeat hold under any tempo map
    // once the meters before the bar are known.
    std::optional<double> musicalQuartersOf(const PositionMessage& message,
                                            const std::optional<BarBeat>& barBeat,
                                            std::optional<double> expected, bool rolling)
    {
        if (message.beat && std::isfinite(*message.beat))
            return *message.beat * quartersPerBeat();
        if (!barBeat)
            return std::nullopt;
        const double expectedBarStart =
            expected ? *expected - unit.quartersIntoBar(*barBeat) : std::numeric_limits<double>::quiet_NaN();
        const double barStart = meters.name(barBeat->bar, barBeat->meter, expectedBarStart);
        if (expected && rolling)
            unit.follow(*barBeat, *expected - barStart);
        return barStart + unit.quartersIntoBar(*barBeat);
    }

    std::optional<int64_t> barOf(std::optional<double> ppq) const
    {
        if (!ppq || !current.beatsPerBar)
            return std::nullopt;
        if (meters.empty())
            return static_cast<int64_t>(
                std::floor(*ppq / (*current.beatsPerBar * quartersPerBeat()) + 1.0e-9));
        return meters.barAt(*ppq);
    }

    double sampleRate;
    double speed = 0.0;
    bool received = false;
    std::optional<double> given;
    TransportPosition current;
    BarBeatUnit unit;
    MeterMap meters;
    TempoReading tempo;
    std::optional<BarBeat> previousBarBeat;
    std::optional<double> previousMusical;
    int cyclesSinceMessage = 0;
    double framesSinceMessage = 0.0;
};
} // namespace tolvane::lv2
