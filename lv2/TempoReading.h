#pragma once

#include "PositionRate.h"

#include <cmath>
#include <optional>

namespace tolvane::lv2
{
// The tempo in quarter notes per minute at which the host's position moves. time:beatsPerMinute is read as
// quarters per minute unless the position's motion over consecutive cycles says otherwise: Ardour 7 sends the
// tempo in the note value it is written in (240 for 240 eighths), a host that follows LV2 strictly sends it
// in the meter's beat, and inside a ramp Ardour sends the ramp's start tempo. Then the given number converted
// by the note value's factor that matches the motion is taken (exact, and kept for later tempo changes),
// else, as in a ramp, the measured motion itself.
//
// The motion is measured over 1/32 quarter (quick, to read the note value within the first cycles) and over
// 1/4 quarter (steady). A host that rounds its position to 1/1920 quarter spoils them by at most 1/60 and
// 1/480 of the rate; a ramp's measured rate lags the true one by the tempo's change over at most 1/4 quarter
// plus one cycle.
class TempoReading
{
  public:
    explicit TempoReading(double sampleRateIn) : sampleRate(sampleRateIn) {}

    // A new tempo from the host starts a new measurement: the old motion no longer describes it.
    void setGiven(double beatsPerMinute)
    {
        if (beatsPerMinute == given)
            return;
        given = beatsPerMinute;
        restart();
    }

    // The position jumped or the host skipped a cycle.
    void restart()
    {
        quick.restart();
        steady.restart();
        update();
    }

    // The position in quarters, `frames` after the previous observation (any value after a restart).
    void observe(double quarters, double frames)
    {
        quick.observe(quarters, frames);
        steady.observe(quarters, frames);
        update();
    }

    // The given tempo in quarters per minute with the note value last seen to match the motion.
    double givenInQuarters() const { return given * factor; }
    double quartersPerMinute() const { return reported; }
    bool measuresMotion() const { return measured().has_value(); }

  private:
    static constexpr double quickSpan = 1.0 / 32.0;
    static constexpr double steadySpan = 1.0 / 4.0;
    // The coarsest position rounding expected from a host, in quarters.
    static constexpr double rounding = 1.0 / 1920.0;
    // Beyond the rounding: the host's single-precision floats and its own arithmetic.
    static constexpr double slack = 1.0e-3;
    // Quarters per given beat: tempos written in whole, half, quarter, eighth and sixteenth notes.
    static constexpr double factors[] = {1.0, 0.5, 2.0, 0.25, 4.0};

    struct Measured
    {
        double quartersPerMinute;
        double tolerance; // relative
    };

    std::optional<Measured> measured() const
    {
        const auto& best = steady.perSample() ? steady : quick;
        const auto perSample = best.perSample();
        if (!perSample || !(*perSample > 0.0))
            return std::nullopt;
        const double span = &best == &steady ? steadySpan : quickSpan;
        return Measured{*perSample * sampleRate * 60.0, rounding / span + slack};
    }

    static bool matches(double tempo, const Measured& motion)
    {
        return std::abs(tempo / motion.quartersPerMinute - 1.0) <= motion.tolerance;
    }

    void update()
    {
        const auto motion = measured();
        if (!motion || matches(givenInQuarters(), *motion))
        {
            reported = givenInQuarters();
            return;
        }
        for (const double candidate : factors)
        {
            if (matches(given * candidate, *motion))
            {
                factor = candidate;
                reported = givenInQuarters();
                return;
            }
        }
        reported = motion->quartersPerMinute;
    }

    double sampleRate;
    double given = 120.0;
    double factor = 1.0;
    double reported = 120.0;
    PositionRate quick{quickSpan};
    PositionRate steady{steadySpan};
};
} // namespace tolvane::lv2
