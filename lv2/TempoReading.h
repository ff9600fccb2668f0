#pragma once

#include "PositionRate.h"

#include <cmath>
#include <optional>

namespace tolvane::lv2
{
// The tempo in quarter notes per minute at which the host's position moves. time:beatsPerMinute, the given
// tempo, is read as quarters per minute unless the position's motion over consecutive cycles says otherwise:
// Ardour 7 sends the tempo in the note value it is written in (240 for 240 eighths), a host that follows LV2
// strictly sends it in the meter's beat, and inside a ramp Ardour sends the ramp's start tempo. Then the
// given number converted by the note value's factor that matches the motion is read (exact), else, as in a
// ramp, the measured motion itself.
//
// The note value is the host's habit and is kept for later tempos, but only from motion that must be at the
// given tempo, or the first there is: the first motion after the host rolled into a new tempo, a stretch at
// one given tempo in which the motion was steady and matched that factor throughout, or the first factor
// ever matched. A ramp passes through twice its start tempo, and a locate into a ramp starts anywhere in it,
// without telling anything of the note value.
//
// The motion is measured over 1/240 quarter (a glance, enough to choose among note values twice apart from
// the first cycles on, but not to be read itself), over 1/32 quarter (quick) and over 1/4 quarter (steady).
// A host that rounds its position to 1/1920 quarter spoils them by at most 1/8, 1/60 and 1/480 of the rate;
// a ramp's measured rate lags the true one by the tempo's change over at most 1/4 quarter plus one cycle.
class TempoReading
{
  public:
    explicit TempoReading(double sampleRateIn) : sampleRate(sampleRateIn) {}

    // A new tempo from the host starts a new measurement: the old motion no longer describes it. When the
    // host rolled into it, the motion that follows starts at the new tempo even where it ramps.
    void setGiven(double beatsPerMinute, bool rolledInto)
    {
        if (beatsPerMinute == given)
            return;
        restart();
        given = beatsPerMinute;
        stretch.atTempoStart = rolledInto;
        update();
    }

    // The position jumped or the host skipped a cycle.
    void restart()
    {
        endStretch();
        glance.restart();
        quick.restart();
        steady.restart();
        update();
    }

    // The position in quarters, `frames` after the previous observation (any value after a restart).
    void observe(double quarters, double frames)
    {
        const double moved = stretch.observed ? quarters - stretch.lastQuarters : 0.0;
        stretch.observed = true;
        stretch.lastQuarters = quarters;
        glance.observe(quarters, frames);
        quick.observe(quarters, frames);
        steady.observe(quarters, frames);
        update(moved);
    }

    double quartersPerMinute() const { return read; }
    bool measuresMotion() const { return measured().has_value(); }

  private:
    static constexpr double glanceSpan = 1.0 / 240.0;
    static constexpr double quickSpan = 1.0 / 32.0;
    static constexpr double steadySpan = 1.0 / 4.0;
    // How far the motion must have moved steadily at a factor before the stretch can teach it.
    static constexpr double learningSpan = 2.0 * steadySpan;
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
        bool steady;
    };

    // What the motion has shown since the measurement last started.
    struct Stretch
    {
        std::optional<double> factor; // the last factor the motion matched
        bool oneFactor = true;        // and it matched that one whenever it was measured
        bool atTempoStart = false;    // the stretch began where the host rolled into its given tempo
        double steadyQuarters = 0.0;  // motion measured steadily at the factor
        bool observed = false;
        double lastQuarters = 0.0;
    };

    std::optional<Measured> measured() const
    {
        const bool isSteady = steady.perSample().has_value();
        return measuredBy(isSteady ? steady : quick, isSteady ? steadySpan : quickSpan, isSteady);
    }

    std::optional<Measured> measuredBy(const PositionRate& rate, double span, bool isSteady) const
    {
        const auto perSample = rate.perSample();
        if (!perSample || !(*perSample > 0.0))
            return std::nullopt;
        return Measured{*perSample * sampleRate * 60.0, rounding / span + slack, isSteady};
    }

    std::optional<double> factorMatching(const Measured& motion) const
    {
        for (const double factor : factors)
        {
            if (std::abs(given * factor / motion.quartersPerMinute - 1.0) <= motion.tolerance)
                return factor;
        }
        return std::nullopt;
    }

    void endStretch()
    {
        if (stretch.factor && stretch.oneFactor && stretch.steadyQuarters >= learningSpan)
            learnt = *stretch.factor;
        stretch = {};
    }

    void adopt(std::optional<double> factor)
    {
        if (!factor)
            return;
        if (!stretch.factor && (stretch.atTempoStart || !learnt))
            learnt = *factor;
        stretch.factor = factor;
    }

    void update(double moved = 0.0)
    {
        const auto motion = measured();
        if (!motion)
        {
            // A glance that matches no note value says nothing yet: the motion may be a ramp's.
            if (const auto glimpsed = measuredBy(glance, glanceSpan, false))
                adopt(factorMatching(*glimpsed));
            read = given * stretch.factor.value_or(learnt.value_or(1.0));
            return;
        }
        const auto factor = factorMatching(*motion);
        if (!factor)
        {
            stretch.oneFactor = false;
            read = motion->quartersPerMinute;
            return;
        }
        if (stretch.factor && *stretch.factor != *factor)
            stretch.oneFactor = false;
        adopt(factor);
        if (motion->steady)
            stretch.steadyQuarters += moved;
        read = given * *factor;
    }

    double sampleRate;
    double given = 120.0;
    std::optional<double> learnt; // quarters until the motion first shows otherwise
    double read = 120.0;
    Stretch stretch;
    PositionRate glance{glanceSpan};
    PositionRate quick{quickSpan};
    PositionRate steady{steadySpan};
};
} // namespace tolvane::lv2
