#pragma once

#include "MeterMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolvane::lv2
{
// One message's bar, beat within the bar and meter.
struct BarBeat
{
    int64_t bar = 0;
    double barBeat = 0.0;
    Meter meter;

    double quartersPerBeat() const { return 4.0 / meter.beatUnit; }
    double wholeBeats() const { return static_cast<double>(bar) * meter.beatsPerBar + std::floor(barBeat); }
    double fraction() const { return barBeat - std::floor(barBeat); }
};

// LV2 counts time:barBeat's fraction in beats; Ardour 7 counts it in quarter notes (ticks within the beat
// over 1920 a quarter), which differs where the beat is shorter than a quarter: in x/8 the fraction runs only
// to 0.5. Whole beats agree, and the unit shows in how the position moves against the frames over
// consecutive cycles in one meter:
// - exactly, where two cycles cross different numbers of beats: in the right unit the position moves on
//   evenly, in the other it jumps by part of a beat at each beat change;
// - before that, by the tempo: the unit in which the motion matches the given tempo read as quarter notes
//   or, failing that, as the meter's beat, the readings a host most likely means. One beat's motion cannot
//   tell "quarters, with a tempo in eighths" (Ardour in 6/8 at 240 eighths a minute) from "beats, with a
//   tempo in sixteenths": the tempo in the meter's beat wins;
// - and just after a change of meter rolled across, before the tempo can tell, by which reading continues
//   the position.
// Until any of these shows, LV2's. Once the evenness has shown it, it stays: it is the host's habit.
class BarBeatUnit
{
  public:
    // Quarters from the bar's start to `at`.
    double quartersIntoBar(const BarBeat& at) const { return intoBar(at, countsQuarters); }

    // `now` came one cycle on, where the motion puts it `expectedIntoBar` quarters into its bar. After a
    // change of meter rolled across, until the unit is settled or the tempo can tell, the reading that
    // continues the position is the likelier.
    void follow(const BarBeat& now, double expectedIntoBar)
    {
        if (!continuingAcrossMeterChange || settled || now.quartersPerBeat() >= 1.0)
            return;
        const double offInQuarters = std::abs(intoBar(now, true) - expectedIntoBar);
        const double offInBeats = std::abs(intoBar(now, false) - expectedIntoBar);
        if (offInQuarters != offInBeats)
            countsQuarters = offInQuarters < offInBeats;
    }

    // The motion was broken (stop, locate, a cycle without a message, a new meter).
    void restart()
    {
        run = {};
        lastCycle = {};
        continuingAcrossMeterChange = false;
    }

    // `now` came `frames` after `previous`, one cycle later, with `givenBeatsPerMinute` from the host.
    // Returns whether the reading of barBeat changed.
    bool observe(const BarBeat& previous, const BarBeat& now, double frames, double givenBeatsPerMinute,
                 double sampleRate)
    {
        const bool before = countsQuarters;
        const Cycle cycle{motion(previous, now, true), motion(previous, now, false), frames,
                          now.wholeBeats() - previous.wholeBeats(), givenBeatsPerMinute};
        if (now.meter != previous.meter)
        {
            restart();
            continuingAcrossMeterChange = true;
            return false;
        }
        // A position that runs back in one reading only (the fraction falling from near 1 to near 0 read in
        // quarters) is that reading's fault, which the evenness shows.
        if (now.quartersPerBeat() >= 1.0 || !(frames > 0.0) ||
            (!(cycle.inQuarters > 0.0) && !(cycle.inBeats > 0.0)))
        {
            restart();
            return false;
        }
        if (cycle.given != run.given)
        {
            run = {};
            run.given = cycle.given;
        }
        if (!settled)
            settleByEvenness(cycle);
        if (!settled)
            readByTempo(cycle, now.quartersPerBeat(), sampleRate);
        lastCycle = cycle;
        return countsQuarters != before;
    }

  private:
    // The coarsest rounding of a host's position, in quarters.
    static constexpr double rounding = 1.0 / 1920.0;
    // Beyond the rounding: the host's single-precision floats and its own arithmetic.
    static constexpr double slack = 1.0e-3;
    // How much a ramp's rate may change from one cycle to the next.
    static constexpr double rampChange = 0.04;
    // The least motion a reading by the tempo needs: rounding then spoils it by under 13%, far less than
    // the factor of two between the readings.
    static constexpr double readingSpan = 1.0 / 240.0;
    // Quarters per given beat: tempos written in whole, half, quarter, eighth and sixteenth notes.
    static constexpr double factors[] = {1.0, 0.5, 2.0, 0.25, 4.0};

    struct Cycle
    {
        double inQuarters = 0.0; // the position's motion, reading the fraction in quarters
        double inBeats = 0.0;    // ... and in beats
        double frames = 0.0;
        double beatsCrossed = 0.0;
        double given = 0.0;
    };

    static double intoBar(const BarBeat& at, bool quarters)
    {
        return std::floor(at.barBeat) * at.quartersPerBeat() +
               at.fraction() * fractionInQuarters(at, quarters);
    }

    static double fractionInQuarters(const BarBeat& at, bool quarters)
    {
        return quarters && at.quartersPerBeat() < 1.0 ? 1.0 : at.quartersPerBeat();
    }

    static double motion(const BarBeat& previous, const BarBeat& now, bool quarters)
    {
        return (now.wholeBeats() - previous.wholeBeats()) * now.quartersPerBeat() +
               (now.fraction() - previous.fraction()) * fractionInQuarters(now, quarters);
    }

    // Two cycles at one given tempo that cross different numbers of beats: the unit whose position moves
    // evenly over both is the host's.
    void settleByEvenness(const Cycle& cycle)
    {
        if (!(lastCycle.frames > 0.0) || lastCycle.given != cycle.given ||
            lastCycle.beatsCrossed == cycle.beatsCrossed)
            return;
        const double scale = cycle.frames / lastCycle.frames;
        const double offInQuarters = std::abs(cycle.inQuarters - lastCycle.inQuarters * scale);
        const double offInBeats = std::abs(cycle.inBeats - lastCycle.inBeats * scale);
        const double tolerance = 3.0 * rounding + rampChange * std::max(cycle.inQuarters, cycle.inBeats);
        if (offInQuarters <= tolerance && offInBeats > 3.0 * tolerance)
            countsQuarters = settled = true;
        else if (offInBeats <= tolerance && offInQuarters > 3.0 * tolerance)
        {
            countsQuarters = false;
            settled = true;
        }
    }

    void readByTempo(const Cycle& cycle, double quartersPerBeat, double sampleRate)
    {
        run.inQuarters += cycle.inQuarters;
        run.inBeats += cycle.inBeats;
        run.frames += cycle.frames;
        if (std::max(run.inQuarters, run.inBeats) < readingSpan)
            return;
        continuingAcrossMeterChange = false;
        // Both readings come from the same fractions, so the rounding spoils them alike.
        const double tolerance = rounding / std::max(run.inQuarters, run.inBeats) + slack;
        const int quarters = likeliness(run.inQuarters, quartersPerBeat, tolerance, sampleRate);
        const int beats = likeliness(run.inBeats, quartersPerBeat, tolerance, sampleRate);
        if (quarters != beats)
            countsQuarters = quarters < beats;
    }

    // 0 when the run matches the given tempo read as quarters, 1 read as the meter's beat, 2 read in another
    // note value, 3 when it matches none (a ramp).
    int likeliness(double quartersMoved, double quartersPerBeat, double tolerance, double sampleRate) const
    {
        const double quartersPerMinute = quartersMoved / run.frames * sampleRate * 60.0;
        int best = 3;
        for (const double factor : factors)
        {
            if (std::abs(quartersPerMinute / (run.given * factor) - 1.0) <= tolerance)
                best = std::min(best, factor == 1.0 ? 0 : factor == quartersPerBeat ? 1 : 2);
        }
        return best;
    }

    bool countsQuarters = false;
    bool settled = false;
    bool continuingAcrossMeterChange = false;
    Cycle run;
    Cycle lastCycle;
};
} // namespace tolvane::lv2
