#pragma once

#include <cmath>
#include <cstdint>

namespace tolvane::lv2
{
// One message's bar, beat within the bar and meter.
struct BarBeat
{
    int64_t bar = 0;
    double barBeat = 0.0;
    double beatsPerBar = 4.0;
    int beatUnit = 4;

    double quartersPerBeat() const { return 4.0 / beatUnit; }
    double wholeBeats() const { return static_cast<double>(bar) * beatsPerBar + std::floor(barBeat); }
    double fraction() const { return barBeat - std::floor(barBeat); }
    bool sameMeter(const BarBeat& other) const
    {
        return beatsPerBar == other.beatsPerBar && beatUnit == other.beatUnit;
    }
};

// LV2 counts time:barBeat's fraction in beats; Ardour 7 counts it in quarter notes (ticks within the beat
// over 1920 a quarter), which differs where the beat is shorter than a quarter: in x/8 the fraction runs only
// to 0.5. Whole beats agree, and the unit shows in the fraction's motion against the frames:
// - exactly, where the beat changes between two consecutive cycles: the fraction before, plus its motion over
//   the cycle, less the fraction after, is a beat's length in the fraction's unit (1 in beats; 0.5 in
//   quarters in x/8);
// - before that, by which unit moves the position at the host's tempo read as quarters per minute, the
//   reading the tempo keeps by default.
// Until either shows, LV2's. Once a beat change has shown it, it stays: it is the host's habit.
class BarBeatUnit
{
  public:
    double quarters(const BarBeat& at) const
    {
        if (countsQuarters && at.quartersPerBeat() < 1.0)
            return at.wholeBeats() * at.quartersPerBeat() + at.fraction();
        return (at.wholeBeats() + at.fraction()) * at.quartersPerBeat();
    }

    // The fraction's motion was broken (stop, locate, a cycle without a message).
    void restart() { paceKnown = false; }

    // `now` came `frames` after `previous`, one cycle later, with the tempo read as `quartersPerFrame`.
    // Returns whether the reading of barBeat changed.
    bool observe(const BarBeat& previous, const BarBeat& now, double frames, double quartersPerFrame)
    {
        const bool before = countsQuarters;
        const double beatsMoved = now.wholeBeats() - previous.wholeBeats();
        if (!now.sameMeter(previous) || now.quartersPerBeat() >= 1.0 || !(frames > 0.0))
            paceKnown = false;
        else if (beatsMoved == 0.0)
            followWithinBeat(previous, now, frames, quartersPerFrame);
        else
        {
            if (beatsMoved == 1.0 && paceKnown && paceRunFrames > 0.0)
                settleAtBeatChange(previous, now, frames);
            startRun(now.fraction());
        }
        return countsQuarters != before;
    }

  private:
    // A provisional reading needs this much motion of the fraction: its rounding (1/1920) then spoils the
    // pace by at most 2.5%, far less than the factor of two or more between the readings.
    static constexpr double paceSpan = 1.0 / 48.0;
    // How near a reading's pace must come to the one it is tested against.
    static constexpr double agreement = 0.25;

    static bool near(double value, double target) { return std::abs(value / target - 1.0) <= agreement; }

    void followWithinBeat(const BarBeat& previous, const BarBeat& now, double frames, double quartersPerFrame)
    {
        if (!paceKnown)
            startRun(previous.fraction());
        paceRunFrames += frames;
        const double fractionMoved = now.fraction() - paceRunStart;
        if (settled || fractionMoved < paceSpan || !(quartersPerFrame > 0.0))
            return;
        const double fractionPerFrame = fractionMoved / paceRunFrames;
        if (near(fractionPerFrame, quartersPerFrame))
            countsQuarters = true;
        else if (near(fractionPerFrame * now.quartersPerBeat(), quartersPerFrame))
            countsQuarters = false;
    }

    void settleAtBeatChange(const BarBeat& previous, const BarBeat& now, double frames)
    {
        const double pace = (previous.fraction() - paceRunStart) / paceRunFrames;
        const double beatLength = previous.fraction() + pace * frames - now.fraction();
        if (near(beatLength, now.quartersPerBeat()))
            countsQuarters = settled = true;
        else if (near(beatLength, 1.0))
        {
            countsQuarters = false;
            settled = true;
        }
    }

    void startRun(double fraction)
    {
        paceKnown = true;
        paceRunStart = fraction;
        paceRunFrames = 0.0;
    }

    bool countsQuarters = false;
    bool settled = false;
    bool paceKnown = false;
    double paceRunStart = 0.0;
    double paceRunFrames = 0.0;
};
} // namespace tolvane::lv2
