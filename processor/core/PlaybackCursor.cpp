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
// The coarsest position rounding expected from a host (Ardour's), in steps.
constexpr double kTickSteps = kStepsPerQuarter / 1920.0;
// The most a window keeps short of its block's end: a host that rounds its positions to 1/1920 quarter
// reports a block start at most this far ahead of the truth.
constexpr double kMaxMarginSteps = kTickSteps;
// Whether a block fits a motion: two roundings of the grid above, a jittered sample at either end, and
// a pace that changes within the block (a ramp measured a block late) by a sixteenth. Locates and wraps
// move further; stalls and a host's note-value factor miss by a whole block or more.
constexpr double kFitTicks = 2.0;
constexpr double kFitSamples = 2.0;
constexpr double kFitShare = 1.0 / 16.0;
// The first motion after a break sets the pace if it lies within this factor of the expected one; a
// move further ahead is a locate.
constexpr double kLargestPaceFactor = 8.0;
// Deviations below this share of a sample are floating-point noise, not a host's rounding.
constexpr double kNoiseSamples = 0.01;
// The rate is measured over one to two steps of motion.
constexpr double kRateSpanSteps = 1.0;
// Within this the reported tempo is taken as it is: measured rates carry the host's rounding.
constexpr double kTempoTolerance = 0.005;

double stepsOfQuarters(double quarters)
{
    return std::fmod(quarters, kFoldQuarters) * kStepsPerQuarter;
}

bool usablePace(std::optional<double> stepsPerSample)
{
    return stepsPerSample && std::isfinite(*stepsPerSample) && *stepsPerSample > 0.0;
}
} // namespace

PlaybackCursor::PlaybackCursor() : rate(kRateSpanSteps) {}

PlaybackCursor::Judgement PlaybackCursor::judge(double hostStart, double reportedPace, bool newTempo)
{
    const double moved = hostStart - previousBase;
    const double strayAllowance = 2.0 * positionStrayQuarters * kStepsPerQuarter;
    // A move between what the motion at paces `low` and `high` would give, give or take the slack.
    const auto fitsBetween = [&](double low, double high)
    {
        const double slow = std::min(low, high);
        const double fast = std::max(low, high);
        const double slack = kFitTicks * kTickSteps + strayAllowance;
        return moved >= previousSamples * slow * (1.0 - kFitShare) - kFitSamples * slow - slack &&
               moved <= previousSamples * fast * (1.0 + kFitShare) + kFitSamples * fast + slack;
    };
    if (fitsBetween(pace, pace))
        return Judgement::continues;
    // A new reported tempo may have taken over anywhere inside the previous block.
    if (fitsBetween(newTempo ? pace : reportedPace, reportedPace))
    {
        paceSource = PaceSource::reported;
        return Judgement::continues;
    }
    if (previousMotion && fitsBetween(*previousMotion, *previousMotion))
    {
        paceSource = PaceSource::motion;
        return Judgement::continues;
    }
    if (std::abs(moved) <= kFitTicks * kTickSteps + strayAllowance)
        return Judgement::stalls;
    if (afterBreak && moved > 0.0 &&
        moved <= kLargestPaceFactor * previousSamples * std::max(pace, reportedPace))
    {
        paceSource = PaceSource::motion;
        return Judgement::setsPace;
    }
    return Judgement::jumps;
}

double PlaybackCursor::paceFor(double reportedPace) const
{
    if (const auto measured = rate.perSample(); usablePace(measured))
        return std::abs(*measured / reportedPace - 1.0) > kTempoTolerance ? *measured : reportedPace;
    switch (paceSource)
    {
    case PaceSource::reported: return reportedPace;
    case PaceSource::kept: return pace;
    case PaceSource::motion:
        if (const auto soFar = rate.perSampleSoFar(); usablePace(soFar))
            return *soFar;
        return pace;
    }
    return reportedPace;
}

// Learnt only while the position moves steadily at the reported tempo, from how far it lies from that
// motion: a host that rounds each position shows at most its grid, one that adds up rounded steps shows
// the drift that builds up. A tempo change, a ramp or a jump is no stray; floating-point noise is none
// either.
void PlaybackCursor::learnStray(double hostStart, double reportedPace)
{
    if (!anchored)
        return;
    const double stray = std::abs(hostStart - (anchorStart + anchorSamples * reportedPace));
    if (stray >= kNoiseSamples * reportedPace && stray <= kFitTicks * kTickSteps)
        positionStrayQuarters = std::max(positionStrayQuarters, stray / kStepsPerQuarter);
}

BlockPlan PlaybackCursor::advance(const HostBlock& block)
{
    const double hostStart = stepsOfQuarters(block.ppq);
    const double reportedPace = kStepsPerQuarter * block.playbackBpm / 60.0 / block.sampleRate;
    const bool newTempo =
        following && (block.playbackBpm != previousBpm || block.sampleRate != previousSampleRate);
    // Another sample rate is another setup of the host, whose positions may stray otherwise.
    if (block.sampleRate != previousSampleRate)
        positionStrayQuarters = 0.0;
    const Judgement judgement =
        following ? judge(hostStart, reportedPace, newTempo) : Judgement::startsAfresh;
    const bool continuing = judgement == Judgement::continues || judgement == Judgement::setsPace ||
                            judgement == Judgement::stalls;

    if (judgement == Judgement::startsAfresh)
    {
        paceSource = PaceSource::reported;
        pace = reportedPace;
    }
    else if (judgement == Judgement::jumps && paceSource == PaceSource::motion)
    {
        paceSource = PaceSource::kept;
    }
    // The host's word on the tempo: its motion is measured anew. So is a new sample rate's.
    if (newTempo)
        paceSource = PaceSource::reported;

    if (judgement == Judgement::continues && paceSource == PaceSource::reported && !newTempo)
        learnStray(hostStart, reportedPace);

    if (!continuing || newTempo)
        rate.restart();
    if (judgement != Judgement::stalls)
        rate.observe(hostStart, previousSamples);
    if (judgement == Judgement::continues || judgement == Judgement::setsPace)
        previousMotion = previousSamples > 0.0
                             ? std::optional<double>((hostStart - previousBase) / previousSamples)
                             : std::nullopt;
    else if (judgement != Judgement::stalls)
        previousMotion.reset();
    if (judgement != Judgement::stalls)
        afterBreak = !continuing;

    pace = paceFor(reportedPace);
    const double blockSteps = block.numSamples * pace;
    // A start belongs to the block whose sample it rounds to, hence the half-sample shift.
    const double halfSample = 0.5 * pace;
    // As far as this host has shown its positions to stray: nothing for a host that reports exact positions.
    const double margin = std::min(positionStrayQuarters * kStepsPerQuarter, kMaxMarginSteps);
    const double blockEnd = hostStart + blockSteps;

    BlockPlan plan{1.0 / pace, 1, {}};
    const double begin = continuing ? nextBegin : hostStart - halfSample;
    double end = std::max(begin, blockEnd - halfSample - margin);
    double base = hostStart;
    double nextBlockBegin = end;
    bool wraps = false;

    if (block.loop)
    {
        const double loopStart = hostStart + (block.loop->start - block.ppq) * kStepsPerQuarter;
        const double loopEnd = hostStart + (block.loop->end - block.ppq) * kStepsPerQuarter;
        if (loopEnd - loopStart > blockSteps && hostStart < loopEnd && blockEnd > loopEnd - halfSample)
        {
            end = std::max(begin, std::min(end, loopEnd));
            wraps = true;
            base = loopStart - (loopEnd - hostStart);
            // The host wraps inside the block, beyond what its positions' stray leaves in doubt: the rest of
            // it plays from the loop start. Otherwise the block reaches the loop end, and the next one
            // continues from the loop start if the host wraps there.
            if (blockEnd - margin > loopEnd + halfSample)
            {
                const double wrappedEnd = base + blockSteps - halfSample - margin;
                plan.segments[1] = {base, loopStart, std::max(loopStart, wrappedEnd), false};
                plan.segmentCount = 2;
                nextBlockBegin = plan.segments[1].end;
            }
            else
            {
                nextBlockBegin = loopStart;
            }
        }
    }
    // After a wrap at the previous block's end the timeline starts again at the loop start.
    plan.segments[0] = {hostStart, begin, end, continuing && !previousEndedAtWrap};

    // The motion measured so far lies on the other side of a wrap.
    if (wraps)
        rate.restart();
    const bool atReportedTempo = paceSource == PaceSource::reported && pace == reportedPace;
    const bool steady =
        anchored && atReportedTempo && judgement == Judgement::continues && !newTempo && !wraps;
    if (steady)
    {
        anchorSamples += block.numSamples;
    }
    else
    {
        anchored = atReportedTempo;
        anchorStart = base;
        anchorSamples = block.numSamples;
    }

    following = true;
    previousEndedAtWrap = wraps && plan.segmentCount == 1;
    nextBegin = judgement == Judgement::stalls ? std::max(nextBegin, nextBlockBegin) : nextBlockBegin;
    previousBase = base;
    previousSamples = block.numSamples;
    previousBpm = block.playbackBpm;
    previousSampleRate = block.sampleRate;
    return plan;
}
