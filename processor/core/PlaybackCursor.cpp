#include "PlaybackCursor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kStepsPerQuarter = 4.0;
// A multiple of every loop length (16 to 128 steps) below 2^27 steps: positions folded into it keep their
// place in any loop, and a note start plus whole loops stays exact in double precision, so the
// comparisons that split starts between blocks come out the same in both blocks.
constexpr double kFoldQuarters = 13440.0 * 8192.0 / kStepsPerQuarter;
// Hosts that round their position (to 1/1920 quarter, say) or jitter by a sample stay well inside this.
constexpr double kSlackSteps = 1.0 / 64.0;
constexpr double kSlackSamples = 2.0;
} // namespace

BlockWindow PlaybackCursor::advance(double ppq, int numSamples, double samplesPerStep)
{
    const double hostStart = std::fmod(ppq, kFoldQuarters) * kStepsPerQuarter;
    const double blockSteps = numSamples / samplesPerStep;
    // A start belongs to the block whose sample it rounds to, hence the half-sample shift.
    const double halfSample = 0.5 / samplesPerStep;
    const double slack = std::max(kSlackSteps, kSlackSamples / samplesPerStep);

    const bool continues = following && std::abs(hostStart - expectedHostStart) <= slack;
    const double begin = continues ? nextBegin : hostStart - halfSample;
    const double end = std::max(begin, hostStart + blockSteps - halfSample);

    following = true;
    nextBegin = end;
    expectedHostStart = hostStart + blockSteps;
    return {hostStart, begin, end};
}
