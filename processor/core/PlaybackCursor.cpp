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
// A motion tells the pace once it goes this many times beyond what the host's roundings could make of none.
constexpr double kPaceTellingSlacks = 4.0;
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

// A measured pace is the host's only within the factor a stale or another note value's tempo may be off by;
// beyond, it measured a position that jumped.
bool usablePace(std::optional<double> stepsPerSample, double reportedPace)
{
    return stepsPerSample && std::isfinite(*stepsPerSample) && *stepsPerSample > 0.0 &&
           *stepsPerSample <= kLargestPaceFactor * reportedPace &&
           *stepsPerSample * kLargestPaceFactor >= reportedPace;
}
} // namespace

BlockSegment BlockPlan::segment(int index) const
{
    if (index == 0)
        return first;
    const double toWrap = firstWrap + (index - 1) * loopSteps;
    const double base = loopStart - toWrap;
    const int64_t lastSample = numSamples - 1;
    const int64_t firstSample = std::clamp(nearestSample(toWrap, samplesPerStep), int64_t{0}, lastSample);
    if (index == wraps)
        return {base, loopStart, std::max(loopStart, lastEnd), false, firstSample, lastSample};
    // The next pass takes the starts from its first sample on.
    const int64_t nextWrap = nearestSample(firstWrap + index * loopSteps, samplesPerStep);
    const double end = base + (static_cast<double>(nextWrap) - 0.5) / samplesPerStep;
    return {base,  loopStart,   std::max(loopStart, end),
            false, firstSample, std::min(nextWrap - 1, lastSample)};
}

PlaybackCursor::PlaybackCursor() : rate(kRateSpanSteps) {}

// How far two roundings of this host's positions may move a position that does not move.
double PlaybackCursor::roundingSlack() const
{
    return kFitTicks * kTickSteps + 2.0 * positionStrayQuarters * kStepsPerQuarter;
}

PlaybackCursor::Judgement PlaybackCursor::judge(double hostStart, double reportedPace, bool newTempo)
{
    const double moved = hostStart - previousBase;
    // A move between what the motion at paces `low` and `high` would give, give or take the slack.
    const auto fitsBetween = [&](double low, double high)
    {
        const double slow = std::min(low, high);
        const double fast = std::max(low, high);
        const double slack = roundingSlack();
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
    if (std::abs(moved) <= roundingSlack())
        return Judgement::stalls;
    // A host back at its loop start after a block that reached the loop end wrapped at the blocks' boundary:
    // that is no motion to take a pace from.
    if (afterBreak && moved > 0.0 && !atLoopStartAfterWrap &&
        moved <= kLargestPaceFactor * previousSamples * std::max(pace, reportedPace))
    {
        paceSource = PaceSource::motion;
        return Judgement::setsPace;
    }
    return Judgement::jumps;
}

double PlaybackCursor::paceFor(double reportedPace) const
{
    if (const auto measured = rate.perSample(); usablePace(measured, reportedPace))
        return std::abs(*measured / reportedPace - 1.0) > kTempoTolerance ? *measured : reportedPace;
    switch (paceSource)
    {
    case PaceSource::reported: return reportedPace;
    case PaceSource::kept: return pace;
    case PaceSource::motion:
        // A motion over less than a block, such as the rest of a block after a wrap, says too little.
        if (const auto soFar = rate.perSampleSoFar(previousSamples); usablePace(soFar, reportedPace))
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

// Lays the block out on the timeline at the pace now in force. A stalled block plays nothing new.
PlaybackCursor::Layout PlaybackCursor::lay(const HostBlock& block, double hostStart, bool continuing,
                                           bool stalled) const
{
    const int64_t lastSample = block.numSamples - 1;
    const double blockSteps = block.numSamples * pace;
    // A start belongs to the block whose sample it rounds to, hence the half-sample shift.
    const double halfSample = 0.5 * pace;
    // As far as this host has shown its positions to stray: nothing for a host that reports exact positions.
    const double margin = std::min(positionStrayQuarters * kStepsPerQuarter, kMaxMarginSteps);
    const double begin = continuing ? nextBegin : hostStart - halfSample;
    const double end = stalled ? begin : std::max(begin, hostStart + blockSteps - halfSample - margin);

    Layout layout;
    BlockPlan& plan = layout.plan;
    plan.samplesPerStep = 1.0 / pace;
    plan.numSamples = block.numSamples;
    // After a wrap at the previous block's end the timeline starts again at the loop start.
    plan.first = {hostStart, begin, end, continuing && !previousEndedAtWrap, 0, lastSample};
    layout.base = hostStart;
    layout.nextBegin = end;
    if (stalled || !block.loop)
        return layout;
    const double loopStart = hostStart + (block.loop->start - block.ppq) * kStepsPerQuarter;
    const double loopEnd = hostStart + (block.loop->end - block.ppq) * kStepsPerQuarter;
    const double loopSteps = loopEnd - loopStart;
    // A loop shorter than a sample is none a block can follow.
    if (!(loopSteps > pace))
        return layout;

    // A block reported at or past the loop end is where the host starts the loop again.
    const double firstWrap = std::max(0.0, loopEnd - hostStart);
    // The host wraps inside the block where it does so beyond what its positions' stray leaves in doubt;
    // one more wrap may lie at the block's end, and the next block starts the loop again.
    const double insideBefore = blockSteps - margin - halfSample;
    int inside = 0;
    if (firstWrap < insideBefore)
    {
        inside = static_cast<int>(std::ceil((insideBefore - firstWrap) / loopSteps));
        while (inside > 1 && !(firstWrap + (inside - 1) * loopSteps < insideBefore))
            --inside;
        while (firstWrap + inside * loopSteps < insideBefore)
            ++inside;
    }
    const double afterLast = firstWrap + inside * loopSteps;
    layout.endsAtWrap = afterLast < blockSteps + halfSample;
    layout.reachesLoopEnd = inside > 0 || layout.endsAtWrap;
    if (!layout.reachesLoopEnd)
        return layout;

    plan.wraps = inside;
    plan.firstWrap = firstWrap;
    plan.loopStart = loopStart;
    plan.loopSteps = loopSteps;
    // The timeline the next block continues: after the last wrap.
    layout.base = loopStart - afterLast;
    layout.nextBegin = loopStart;
    if (inside == 0)
    {
        plan.first.end = std::max(begin, std::min(end, loopEnd));
        return layout;
    }
    const int64_t firstWrapSample = nearestSample(firstWrap, plan.samplesPerStep);
    plan.first.end =
        std::max(begin, std::min(end, hostStart + (static_cast<double>(firstWrapSample) - 0.5) * pace));
    plan.first.lastSample = std::min(firstWrapSample - 1, lastSample);
    const double lastBase = loopStart - (firstWrap + (inside - 1) * loopSteps);
    plan.lastEnd = lastBase + blockSteps - halfSample - margin;
    if (layout.endsAtWrap)
    {
        plan.lastEnd = std::min(plan.lastEnd, loopEnd);
    }
    else
    {
        layout.base = lastBase;
        layout.nextBegin = std::max(loopStart, plan.lastEnd);
    }
    return layout;
}

// The previous block took the host to wrap inside it, but the host reports a position short of the loop end,
// or at the end itself, rounded: it wraps later than that block's motion said, inside this block. It goes on
// from the pass that block began, which starts where the host reaches the loop end.
std::optional<HostBlock> PlaybackCursor::wrappingLater(const HostBlock& block, double reportedPace,
                                                       bool newTempo)
{
    if (!previousLoop || !block.loop || block.loop->start != previousLoop->start ||
        block.loop->end != previousLoop->end || block.ppq > block.loop->end)
        return std::nullopt;
    // Only so little later that the host has not yet covered what that block played of the new pass.
    const double shortOfTheEnd = (block.loop->end - block.ppq) * kStepsPerQuarter;
    if (shortOfTheEnd > previousPassSteps + roundingSlack())
        return std::nullopt;
    HostBlock onThePass = block;
    onThePass.ppq -= block.loop->end - block.loop->start;
    const PaceSource source = paceSource;
    if (judge(stepsOfQuarters(onThePass.ppq), reportedPace, newTempo) == Judgement::continues)
        return onThePass;
    paceSource = source;
    return std::nullopt;
}

BlockPlan PlaybackCursor::advance(const HostBlock& reportedBlock)
{
    const double reportedPace =
        kStepsPerQuarter * reportedBlock.playbackBpm / 60.0 / reportedBlock.sampleRate;
    const bool newTempo = following && (reportedBlock.playbackBpm != previousBpm ||
                                        reportedBlock.sampleRate != previousSampleRate);
    // A host that reports its loop start after a block that reached the loop end wrapped at the blocks'
    // boundary, wherever that block's pace put the wrap.
    atLoopStartAfterWrap =
        previousLoop && reportedBlock.loop &&
        std::abs(reportedBlock.ppq - reportedBlock.loop->start) * kStepsPerQuarter <= roundingSlack();
    const auto later = following ? wrappingLater(reportedBlock, reportedPace, newTempo) : std::nullopt;
    const HostBlock& block = later ? *later : reportedBlock;
    const double hostStart = stepsOfQuarters(block.ppq);
    // Another sample rate is another setup of the host, whose positions may stray otherwise.
    if (block.sampleRate != previousSampleRate)
        positionStrayQuarters = 0.0;
    const Judgement judgement = later       ? Judgement::continues
                                : following ? judge(hostStart, reportedPace, newTempo)
                                            : Judgement::startsAfresh;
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
    {
        // A host that reports the loop start itself wrapped at the previous block's end, wherever that
        // block's pace put the wrap.
        rate.observe(hostStart, atLoopStartAfterWrap ? 0.0 : previousSamples - samplesBeforeRateMark);
        samplesBeforeRateMark = 0.0;
    }
    if (judgement == Judgement::continues || judgement == Judgement::setsPace)
        previousMotion = previousSamples > 0.0
                             ? std::optional<double>((hostStart - previousBase) / previousSamples)
                             : std::nullopt;
    else if (judgement != Judgement::stalls)
        previousMotion.reset();
    // The first motion after a break tells the pace only once it goes beyond the host's roundings, and a
    // motion across a wrap tells nothing of the pace after it; until then a later motion may still set it.
    if (!continuing)
        afterBreak = true;
    else if (judgement != Judgement::stalls && !previousLoop &&
             hostStart - previousBase > kPaceTellingSlacks * roundingSlack())
        afterBreak = false;

    pace = paceFor(reportedPace);
    const Layout layout = lay(block, hostStart, continuing, judgement == Judgement::stalls);

    following = true;
    previousBpm = block.playbackBpm;
    previousSampleRate = block.sampleRate;
    // A stalled block did not move: the next one goes on from the last one that did.
    if (judgement == Judgement::stalls)
        return layout.plan;

    // The motion measured so far lies on the other side of a wrap, where the tempo may be another: the next
    // block's motion may set the pace, as after a break.
    if (layout.reachesLoopEnd)
    {
        // Measured from the loop start on, where the host's last wrap lies in the block.
        rate.restart();
        rate.observe(layout.plan.loopStart, 0.0);
        samplesBeforeRateMark = std::clamp((layout.plan.loopStart - layout.base) / pace, 0.0,
                                           static_cast<double>(block.numSamples));
        afterBreak = true;
    }
    previousLoop = layout.reachesLoopEnd ? block.loop : std::nullopt;
    previousPassSteps =
        layout.reachesLoopEnd ? block.numSamples * pace - (layout.plan.loopStart - layout.base) : 0.0;
    const bool atReportedTempo = paceSource == PaceSource::reported && pace == reportedPace;
    const bool steady = anchored && atReportedTempo && judgement == Judgement::continues && !newTempo &&
                        !layout.reachesLoopEnd;
    if (steady)
    {
        anchorSamples += block.numSamples;
    }
    else
    {
        anchored = atReportedTempo;
        anchorStart = layout.base;
        anchorSamples = block.numSamples;
    }
    previousEndedAtWrap = layout.endsAtWrap;
    nextBegin = layout.nextBegin;
    previousBase = layout.base;
    previousSamples = block.numSamples;
    return layout.plan;
}
