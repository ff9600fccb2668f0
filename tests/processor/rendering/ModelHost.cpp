#include "ModelHost.h"

#include "NoteTiming.h"
#include "RawParameter.h"
#include "RendererFixture.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kToleranceSeconds = 0.002;
// The reported tempo describes the motion when it is within this share of it.
constexpr double kPaceAgreement = 0.005;
// The finest grid a host's positions are judged against: how far a start before a break may be taken for
// one after it.
constexpr double kFinestRoundingQuarters = 1.0 / 1920.0;
// A motion of less than this, some coarse roundings of a host's position, tells neither the host's pace nor
// whether it stands still.
constexpr double kTellingMotionQuarters = 0.01;
// The least locate a host makes, besides some blocks' motion.
constexpr double kLeastLocateQuarters = 0.25;
// How far a plug-in measures the motion of a host whose reported tempo is stale: one to two steps.
constexpr double kMeasuredQuarters = 0.5;

bool agrees(double pace, double truePace)
{
    return std::abs(pace / truePace - 1.0) <= kPaceAgreement;
}
} // namespace

// Where the plug-in, going by `pace`, places a start at `quarter` that truly lies at `sample`: how far off.
// A start it does not reach in the piece comes at the next block's first sample at the latest.
double ModelHost::Placement::misplacement(double quarter, double sample) const
{
    if (quarter < startQuarter)
        return 0.0;
    if (quarter < reached())
        return std::abs(sample - placedAt(quarter));
    return quarter < endQuarter ? endSample - sample : 0.0;
}

ModelHost::ModelHost(const HostScenario& scenarioIn, TolvaneAudioProcessor& processorIn,
                     FakePlayHead& playHeadIn)
    : scenario(scenarioIn), processor(processorIn), playHead(playHeadIn), map(scenarioIn.tempo),
      sizes(scenarioIn.blockSeed), run(runFrom(0.0, scenarioIn.startQuarter, true))
{
}

ModelHost::Run ModelHost::runFrom(double sample, double quarter, bool afterBreak, bool afterWrap) const
{
    Run next;
    next.sample = sample;
    next.quarter = quarter;
    next.seconds = map.secondsAt(quarter);
    next.afterBreak = afterBreak;
    next.afterWrap = afterWrap;
    return next;
}

double ModelHost::quarterAt(const Run& from, double sample) const
{
    return map.quartersAt(from.seconds + (sample - from.sample) / scenario.sampleRate);
}

double ModelHost::sampleAt(const Run& from, double quarter) const
{
    return from.sample + (map.secondsAt(quarter) - from.seconds) * scenario.sampleRate;
}

double ModelHost::paceAt(const Run& from, double sample) const
{
    return map.bpmAt(from.seconds + (sample - from.sample) / scenario.sampleRate) / 60.0 /
           scenario.sampleRate;
}

std::optional<int64_t> ModelHost::wrapSample(const Run& from) const
{
    if (!scenario.loop || from.quarter >= scenario.loop->end)
        return std::nullopt;
    return std::llround(sampleAt(from, scenario.loop->end));
}

int ModelHost::nextBlockSize()
{
    return scenario.blockSeed == 0 ? scenario.blockSize : sizes.between(1, scenario.blockSize);
}

double ModelHost::reportedPosition(double quarter) const
{
    if (scenario.ticksPerQuarter == 0)
        return quarter;
    return std::round(quarter * scenario.ticksPerQuarter) / scenario.ticksPerQuarter;
}

double ModelHost::reportedTempo(const Run& from, double sample) const
{
    const double seconds = from.seconds + (sample - from.sample) / scenario.sampleRate;
    const double bpm =
        scenario.tempoReport == TempoReport::exact ? map.bpmAt(seconds) : map.sectionBpmAt(seconds);
    return bpm / scenario.reportedNoteValue;
}

// Every note start of the run from its start up to `sample`, where it ends. Those within a rounding of the
// end, on either side, may be heard just before it or not at all; so may those beyond it that a pace the
// plug-in cannot know better takes it to, unless the host names its loop's end.
void ModelHost::endRun(double sample, const char* what, bool breaks)
{
    const bool wraps = std::string(what) == "loop wrap";
    const double endQuarter = wraps ? scenario.loop->end : quarterAt(run, sample);
    const bool endNamed = wraps && scenario.loop->style != LoopStyle::splitsWithoutPoints;
    const double loopSteps = loopLengthSteps(scenario.bars);
    const double swingOffset = swingOffsetSteps(processor.apvts.getRawParameterValue("swing"));
    const double tolerance = kToleranceSeconds * scenario.sampleRate;
    // The plug-in keeps its windows as far short of a block's end as it has seen the host's positions stray,
    // up to the finest rounding: a start there waits for the next block, if one comes on.
    const double margin = 1.0 + kFinestRoundingQuarters / paceAt(run, sample);
    double beyond = endQuarter + margin * paceAt(run, sample);
    for (const auto& piece : run.placements)
        if (!endNamed)
            beyond = std::max(beyond, piece.reached());
    for (size_t index = 0; index < scenario.pattern.size(); ++index)
    {
        const double start = noteTiming(scenario.pattern, index, loopSteps, swingOffset).start;
        for (double pass = std::ceil((run.quarter * 4.0 - start) / loopSteps);; ++pass)
        {
            const double step = start + pass * loopSteps;
            if (step >= beyond * 4.0)
                break;
            if (step < run.quarter * 4.0)
                continue;
            // After a stall, the host's rounding may have put a start that follows it before it.
            const double at = sampleAt(run, step / 4.0);
            ExpectedStart expected{at, scenario.pattern[index].pitch, tolerance,
                                   step >= endQuarter * 4.0 || sample - at < margin ||
                                       (run.afterStall && at - run.sample < margin)};
            for (const auto& piece : run.placements)
            {
                expected.tolerance =
                    std::max(expected.tolerance, tolerance + piece.misplacement(step / 4.0, expected.sample));
                // One the plug-in had not reached by the end of the run's last block goes with the break.
                if (breaks && piece.endSample >= sample && step >= piece.reached() * 4.0)
                    expected.optional = true;
                // Past the end, where the host never goes, it can only be where the plug-in places it.
                if (step >= endQuarter * 4.0 && step < piece.reached() * 4.0)
                    record.expected.push_back({piece.placedAt(step / 4.0), expected.pitch, tolerance, true});
            }
            record.expected.push_back(expected);
        }
    }
    if (!breaks)
        return;
    // A wrap inside a block lies where the plug-in places the loop end.
    double breakTolerance = tolerance;
    for (const auto& piece : run.placements)
        breakTolerance = std::max(breakTolerance, tolerance + piece.misplacement(endQuarter - 1e-9, sample));
    record.breaks.push_back({static_cast<int64_t>(sample), what, breakTolerance});
}

// The pace of the run's motion over the last block or the last two steps before `sample`, whichever is
// longer: what a plug-in measures of a host whose reported tempo is stale.
double ModelHost::measuredPaceBefore(double sample) const
{
    const double since =
        std::max(run.sample, std::min(sample - lastBlockSamples,
                                      sampleAt(run, quarterAt(run, sample) - kMeasuredQuarters)));
    if (!(since < sample))
        return paceAt(run, sample);
    return (quarterAt(run, sample) - quarterAt(run, since)) / (sample - since);
}

// Wraps at or before lastSample: the run ends there and the loop starts again.
void ModelHost::rollWrapsUpTo(int64_t lastSample)
{
    while (const auto wrap = wrapSample(run))
    {
        if (*wrap > lastSample)
            return;
        const double paceBefore = paceAt(run, static_cast<double>(*wrap));
        const double measuredBefore = measuredPaceBefore(static_cast<double>(*wrap));
        endRun(static_cast<double>(*wrap), "loop wrap", true);
        run = runFrom(static_cast<double>(*wrap), scenario.loop->start, true, true);
        run.paceBefore = paceBefore;
        run.measuredBefore = measuredBefore;
    }
}

void ModelHost::render(int numSamples, bool playing)
{
    playHead.playing = playing;
    juce::AudioBuffer<float> audio(2, numSamples);
    juce::MidiBuffer midi;
    processor.processBlock(audio, midi);
    if (trace != nullptr)
    {
        *trace << "block at " << now << " of " << numSamples << (playing ? "" : " stopped") << ": ppq "
               << playHead.ppq.orFallback(0.0) << ", " << playHead.bpm.orFallback(0.0)
               << " BPM, truly at quarter " << quarterAt(run, static_cast<double>(now)) << " (run from "
               << run.sample << " at " << run.quarter << ")";
        for (const auto& event : noteEventsOf(midi))
            *trace << (event.on ? " +" : " -") << event.note << "@" << now + event.offset;
        *trace << "\n";
    }
    for (const auto& event : noteEventsOf(midi))
        record.heard.push_back({now + event.offset, event.on, event.note});
}

// The parts of the block just played, run by run, and the paces the plug-in may place their starts by. The
// host tells the tempo once a block, so the plug-in lays the whole block out, its loop's passes too, from its
// first sample at one pace: the pace there, or, where the host reports a stale tempo, the pace it measured
// over the last steps. Until a run has moved enough to tell its pace, the plug-in knows it only from the
// reported tempo or from the motion before the break.
void ModelHost::judgePieces(int64_t first, int numSamples, double reportedBpm)
{
    const int64_t end = first + numSamples;
    const auto start = static_cast<double>(first);
    const double reportedPace = std::clamp(reportedBpm, 20.0, 999.0) / 60.0 / scenario.sampleRate;
    std::vector<double> blockPaces{paceAt(run, start)};
    if (scenario.tempoReport == TempoReport::rampStart && start > run.sample)
        blockPaces.push_back(measuredPaceBefore(start));
    // Where the block's first sample lies on the pass each part belongs to.
    double anchor = quarterAt(run, start);
    int64_t from = first;
    for (;;)
    {
        const auto wrap = wrapSample(run);
        const int64_t to = wrap && *wrap < end ? *wrap : end;
        if (to > from)
        {
            const auto a = static_cast<double>(from);
            const auto b = static_cast<double>(to);
            const auto placedAt = [&](double pace) {
                run.placements.push_back({start, anchor, pace, b, quarterAt(run, b)});
            };
            for (const double pace : blockPaces)
                placedAt(pace);
            const double truePace = (quarterAt(run, b) - quarterAt(run, a)) / (b - a);
            // A host whose reported tempo is stale is measured over a step of motion: until then the plug-in
            // may go by what it reports.
            const double untold =
                scenario.tempoReport == TempoReport::rampStart ? kMeasuredQuarters : kTellingMotionQuarters;
            if (run.afterBreak && quarterAt(run, a) - run.quarter < untold && !agrees(reportedPace, truePace))
            {
                placedAt(reportedPace);
                placedAt(run.measuredBefore);
                if (run.afterWrap)
                    placedAt(run.paceBefore);
            }
        }
        if (to == end)
            break;
        rollWrapsUpTo(to);
        anchor = scenario.loop->start - (scenario.loop->end - anchor);
        from = to;
    }
}

HostRecord ModelHost::play()
{
    processor.prepareToPlay(scenario.sampleRate, scenario.blockSize);
    setRawParameter(processor.apvts, "swing", scenario.swing);
    TolvaneAudioProcessor::PatternContext context;
    context.bars = scenario.bars;
    processor.commitPattern(scenario.pattern, {}, context, {});
    processor.setPlayHead(&playHead);

    const auto endSample = static_cast<int64_t>(std::llround(scenario.seconds * scenario.sampleRate));
    size_t nextEvent = 0;
    int block = 0;
    double lastPpq = 0.0;
    double lastBpm = 0.0;
    // Whether a stall can follow the last block: one that held one run, and moved by more than a host's
    // rounding, so that standing still can be told from moving on.
    bool lastBlockCanStall = false;
    while (now < endSample)
    {
        rollWrapsUpTo(now);
        while (nextEvent < scenario.events.size() && scenario.events[nextEvent].block <= block)
        {
            const auto& event = scenario.events[nextEvent];
            // The first motion after a start, a jump or a wrap is all that tells the host's pace, however far
            // it goes: a locate forward in it would be taken for a stale tempo. It waits until the host has
            // moved on.
            if (event.kind == TransportEvent::Kind::locate && run.afterBreak && run.blocksPlayed < 2)
                break;
            ++nextEvent;
            const double here = static_cast<double>(now);
            if (event.kind == TransportEvent::Kind::locate)
            {
                // A locate by less than some blocks' motion, at the host's pace or its reported tempo, looks
                // like the host's own motion: no plug-in can tell it from a rounding or a stale tempo.
                const double motion = lastBlockSamples *
                                      std::max(paceAt(run, here),
                                               std::clamp(lastBpm, 20.0, 999.0) / 60.0 / scenario.sampleRate);
                if (std::abs(event.quarter - quarterAt(run, here)) < kLeastLocateQuarters + 2.0 * motion)
                    continue;
                const double measuredBefore = measuredPaceBefore(here);
                endRun(here, "locate", true);
                run = runFrom(here, event.quarter, true);
                run.measuredBefore = measuredBefore;
                lastBlockCanStall = false;
                continue;
            }
            // A stall repeats the last block's report, which only describes a run that goes on from it.
            if (event.kind == TransportEvent::Kind::stall && (!lastBlockCanStall || run.sample >= here))
                continue;
            const bool stops = event.kind == TransportEvent::Kind::stop;
            const double frozenAt = quarterAt(run, here);
            const double measuredBefore = measuredPaceBefore(here);
            const size_t firstOfRun = record.expected.size();
            endRun(here, stops ? "stop" : "stall", stops);
            const size_t endOfRun = record.expected.size();
            for (int stalled = 0; stalled < event.blocks && now < endSample; ++stalled, ++block)
            {
                const int numSamples = static_cast<int>(std::min<int64_t>(nextBlockSize(), endSample - now));
                playHead.ppq = lastPpq;
                playHead.bpm = lastBpm;
                render(numSamples, !stops);
                now += numSamples;
            }
            // A start so close to the stall that the plug-in waited for the host to reach it comes when the
            // host moves on.
            for (size_t i = firstOfRun; i < endOfRun && !stops; ++i)
                if (record.expected[i].optional && record.expected[i].sample < here)
                {
                    ExpectedStart resumed = record.expected[i];
                    resumed.sample = static_cast<double>(now);
                    record.expected.push_back(resumed);
                }
            run = runFrom(static_cast<double>(now), stops ? event.quarter : frozenAt, stops);
            run.afterStall = !stops;
            run.measuredBefore = measuredBefore;
            lastBlockCanStall = !stops && lastBlockCanStall;
        }
        if (now >= endSample)
            break;

        rollWrapsUpTo(now);
        int numSamples = static_cast<int>(std::min<int64_t>(nextBlockSize(), endSample - now));
        const auto wrap = wrapSample(run);
        if (scenario.loop && scenario.loop->style != LoopStyle::wrapsInsideBlocks && wrap && *wrap > now &&
            *wrap < now + numSamples)
            numSamples = static_cast<int>(*wrap - now);

        const double here = static_cast<double>(now);
        lastPpq = reportedPosition(quarterAt(run, here));
        lastBpm = reportedTempo(run, here);
        playHead.ppq = lastPpq;
        playHead.bpm = lastBpm;
        playHead.loopPoints = {};
        if (scenario.loop && scenario.loop->style != LoopStyle::splitsWithoutPoints)
            playHead.loopPoints = juce::AudioPlayHead::LoopPoints{scenario.loop->start, scenario.loop->end};
        render(numSamples, true);

        const double runStart = run.sample;
        judgePieces(now, numSamples, lastBpm);
        // A run counts the blocks it began with.
        if (run.sample == runStart)
            ++run.blocksPlayed;
        lastBlockCanStall =
            runStart < here && run.sample == runStart &&
            quarterAt(run, here + numSamples) - quarterAt(run, here) >= kTellingMotionQuarters;
        lastBlockSamples = numSamples;
        now += numSamples;
        ++block;
    }
    endRun(static_cast<double>(now), "the end", false);
    // The transport stops: whatever still sounds ends here.
    render(64, false);
    return record;
}
