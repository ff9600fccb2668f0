#pragma once

#include <optional>

// How fast a host's musical position moves against its samples, measured over the recent continuous
// stretch of playback. Hosts may report a tempo that is stale (inside a ramp) or in another note value than
// the position; the position's own motion is what notes must follow. The measurement spans between one and
// two `span`s of position, so a host that rounds its positions (to 1/1920 quarter, say) spoils it by at most
// one rounding step in a span, and a ramp's rate lags by about one span.
// No allocation, no locks: used on the audio thread.
class PositionRate
{
  public:
    explicit PositionRate(double spanIn) : span(spanIn) {}

    // The position jumped: earlier observations no longer describe the motion.
    void restart() { marks = 0; }

    // The host reports `position`, `samplesSincePrevious` samples after the previous observation.
    void observe(double position, double samplesSincePrevious);

    // Position units per sample, once the observations cover at least one span.
    std::optional<double> perSample() const;

    // Position units per sample over everything observed since the restart, once it covers `leastSamples`:
    // the best guess before a span is covered.
    std::optional<double> perSampleSoFar(double leastSamples = 0.0) const;

  private:
    struct Mark
    {
        double position = 0.0;
        double sample = 0.0;
    };

    double span;
    int marks = 0;
    Mark first;
    Mark older;
    Mark newer;
    Mark latest;
};
