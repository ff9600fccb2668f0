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
// Position differences below this are rounding or jitter, whatever the block's length.
constexpr double kSlackSteps = 1.0 / 64.0;
constexpr double kSlackSamples = 2.0;
// The most a window keeps short of its block's end: a host that rounds its positions to 1/960 quarter or
// finer (Ardour: 1/1920) reports a block start at most this far ahead of the truth.
constexpr double kMaxMarginSteps = kStepsPerQuarter / 1920.0;
// The rate is measured over one to two steps of motion.
constexpr double kRateSpanSteps = 1.0;
// Within this the reported tempo is taken as it is: measured rates carry the host's rounding.
constexpr double kTempoTolerance = 0.005;

double stepsOfQuarters(double quarters)
{
    return std::fmod(quarters, kFoldQuarters) * kStepsPerQuarter;
}
} // namespace

PlaybackCursor::PlaybackCursor() : rate(kRateSpanSteps) {}

double PlaybackCursor::samplesPerStepFor(const HostBlock& block) const
{
    const double reported = block.sampleRate * 60.0 / block.bpm / kStepsPerQuarter;
    const auto stepsPerSample = rate.perSample();
    if (!stepsPerSample || !(*stepsPerSample > 0.0))
        return reported;
    const double measured = 1.0 / *stepsPerSample;
    return std::abs(measured / reported - 1.0) > kTempoTolerance ? measured : reported;
}

BlockPlan PlaybackCursor::advance(const HostBlock& block)
{
    const double hostStart = stepsOfQuarters(block.ppq);
    const double deviation = std::abs(hostStart - expectedHostStart);
    const bool continues = following && deviation <= continuationSlack;
    if (continues)
        hostRounding = std::max(hostRounding, deviation);

    // A new reported tempo is the host's word on the rate; a jump leaves the measured motion behind, and a
    // new sample rate makes the samples counted so far another unit.
    if (!continues || block.bpm != previousBpm || block.sampleRate != previousSampleRate)
        rate.restart();
    rate.observe(hostStart, previousSamples);
    previousBpm = block.bpm;
    previousSampleRate = block.sampleRate;
    previousSamples = block.numSamples;

    const double samplesPerStep = samplesPerStepFor(block);
    const double blockSteps = block.numSamples / samplesPerStep;
    // A start belongs to the block whose sample it rounds to, hence the half-sample shift.
    const double halfSample = 0.5 / samplesPerStep;
    // As far as this host has shown its positions to stray: nothing for a host that reports exact positions.
    const double margin = std::min(hostRounding, kMaxMarginSteps);
    const double blockEnd = hostStart + blockSteps;

    BlockPlan plan{samplesPerStep, 1, {}};
    const double begin = continues ? nextBegin : hostStart - halfSample;
    double end = std::max(begin, blockEnd - halfSample - margin);
    double nextHostStart = blockEnd;

    if (block.loop)
    {
        const double loopStart = hostStart + (block.loop->start - block.ppq) * kStepsPerQuarter;
        const double loopEnd = hostStart + (block.loop->end - block.ppq) * kStepsPerQuarter;
        if (loopEnd - loopStart > blockSteps && hostStart < loopEnd && blockEnd > loopEnd - halfSample)
        {
            end = std::max(begin, std::min(end, loopEnd));
            // The host wraps inside the block: the rest of it plays from the loop start.
            if (blockEnd > loopEnd + halfSample)
            {
                const double wrappedHostStart = loopStart - (loopEnd - hostStart);
                const double wrappedEnd = wrappedHostStart + blockSteps - halfSample - margin;
                plan.segments[1] = {wrappedHostStart, loopStart, std::max(loopStart, wrappedEnd), false};
                plan.segmentCount = 2;
                nextHostStart = wrappedHostStart + blockSteps;
                // The motion measured so far lies on the other side of the wrap.
                rate.restart();
            }
        }
    }
    plan.segments[0] = {hostStart, begin, end, continues};

    following = true;
    nextBegin = plan.segments[static_cast<size_t>(plan.segmentCount - 1)].end;
    expectedHostStart = nextHostStart;
    // A reported position within a block's length of the prediction is a stale or wrongly scaled tempo,
    // rounding or jitter, not a jump: a host's tempo can be off by its note value (an eighth-note tempo read
    // as quarters), and a locate or loop wrap moves much further.
    continuationSlack = std::max({kSlackSteps, blockSteps, kSlackSamples / samplesPerStep});
    return plan;
}
