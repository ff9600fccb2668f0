/*
 * Keeps the first observation since a restart, the latest one, and two marks at least one span
 * apart, so perSample divides the position moved by the samples between the older mark and the
 * latest.
 */
#include "PositionRate.h"

void PositionRate::observe(double position, double samplesSincePrevious)
{
    if (marks == 0)
    {
        first = latest = older = newer = {position, 0.0};
        marks = 1;
        return;
    }
    latest = {position, latest.sample + samplesSincePrevious};
    // The marks advance only once the position has moved a whole span, so older lags latest by one
    // to two spans.
    if (latest.position - newer.position >= span)
    {
        older = newer;
        newer = latest;
        marks = 2;
    }
}

std::optional<double> PositionRate::perSample() const
{
    const double samples = latest.sample - older.sample;
    if (marks < 2 || !(samples > 0.0))
        return std::nullopt;
    return (latest.position - older.position) / samples;
}

std::optional<double> PositionRate::perSampleSoFar(double leastSamples) const
{
    const double samples = latest.sample - first.sample;
    if (marks < 1 || !(samples > 0.0) || samples < leastSamples)
        return std::nullopt;
    return (latest.position - first.position) / samples;
}
