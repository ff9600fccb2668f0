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

bool agrees(double pace, double truePace)
{
    return std::abs(pace / truePace - 1.0) <= kPaceAgreement;
}
} // namespace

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

// Every note start of the run from its start up to `sample`, where it ends.
void ModelHost::endRun(double sample, const char* what, bool breaks)
{
    const bool wraps = std::string(what) == "loop wrap";
    const double endQuarter = wraps ? scenario.loop->end : quarterAt(run, sample);
    const double loopSteps = loopLengthSteps(scenario.bars);
    const double swingOffset = swingOffsetSteps(processor.apvts.getRawParameterValue("swing"));
    const double tolerance = kToleranceSeconds * scenario.sampleRate;
    const double margin =
        1.0 + (scenario.ticksPerQuarter > 0 ? kFinestRoundingQuarters / paceAt(run, sample) : 0.0);
    for (size_t index = 0; index < scenario.pattern.size(); ++index)
    {
        const double start = noteTiming(scenario.pattern, index, loopSteps, swingOffset).start;
        for (double pass = std::ceil((run.quarter * 4.0 - start) / loopSteps);; ++pass)
        {
            const double step = start + pass * loopSteps;
            if (step >= endQuarter * 4.0)
                break;
            if (step < run.quarter * 4.0)
                continue;
            ExpectedStart expected{sampleAt(run, step / 4.0), scenario.pattern[index].pitch, tolerance,
                                   sample - sampleAt(run, step / 4.0) < margin};
            for (const auto& [from, to] : run.blind)
                if (expected.sample >= from - tolerance && expected.sample < to + tolerance)
                    expected.tolerance = std::max(expected.tolerance, to - from + tolerance);
            record.expected.push_back(expected);
        }
    }
    if (breaks)
        record.breaks.push_back({static_cast<int64_t>(sample), what});
}

// Wraps at or before lastSample: the run ends there and the loop starts again.
void ModelHost::rollWrapsUpTo(int64_t lastSample)
{
    while (const auto wrap = wrapSample(run))
    {
        if (*wrap > lastSample)
            return;
        const double paceBefore = paceAt(run, static_cast<double>(*wrap));
        endRun(static_cast<double>(*wrap), "loop wrap", true);
        run = runFrom(static_cast<double>(*wrap), scenario.loop->start, true, true);
        run.paceBefore = paceBefore;
    }
}

void ModelHost::render(int numSamples, bool playing)
{
    playHead.playing = playing;
    juce::AudioBuffer<float> audio(2, numSamples);
    juce::MidiBuffer midi;
    processor.processBlock(audio, midi);
    for (const auto& event : noteEventsOf(midi))
        record.heard.push_back({now + event.offset, event.on, event.note});
}

// The parts of the block just played, run by run: which of them the plug-in could not place to the sample.
// It knows the pace of a run's first part only from the reported tempo, or across a wrap from the motion
// before it; and a tempo that steps inside a block misplaces what follows the step in that block and the
// next.
void ModelHost::judgePieces(int64_t first, int numSamples, double reportedBpm)
{
    const int64_t end = first + numSamples;
    const double reportedPace = std::clamp(reportedBpm, 20.0, 999.0) / 60.0 / scenario.sampleRate;
    bool stepSeen = false;
    int64_t from = first;
    for (;;)
    {
        const auto wrap = wrapSample(run);
        const int64_t to = wrap && *wrap < end ? *wrap : end;
        if (to > from)
        {
            stepSeen = stepSeen || tempoStepsWithin(static_cast<double>(from), static_cast<double>(to));
            const double truePace =
                (quarterAt(run, static_cast<double>(to)) - quarterAt(run, static_cast<double>(from))) /
                static_cast<double>(to - from);
            const bool knowable =
                agrees(reportedPace, truePace) || (run.afterWrap && agrees(run.paceBefore, truePace));
            if ((!run.firstPieceSeen && run.afterBreak && !knowable) || stepChangeInPreviousBlock || stepSeen)
                run.blind.emplace_back(static_cast<double>(from), static_cast<double>(to));
            run.firstPieceSeen = true;
        }
        if (to == end)
            break;
        rollWrapsUpTo(to);
        from = to;
    }
    stepChangeInPreviousBlock = stepSeen;
}

// Whether the run passes a step of the tempo map strictly between the two samples.
bool ModelHost::tempoStepsWithin(double from, double to) const
{
    for (size_t i = 1; i < scenario.tempo.size(); ++i)
    {
        if (scenario.tempo[i - 1].endBpm == scenario.tempo[i].startBpm ||
            run.quarter >= scenario.tempo[i].quarter)
            continue;
        const double change = sampleAt(run, scenario.tempo[i].quarter);
        if (change > from && change < to)
            return true;
    }
    return false;
}

HostRecord ModelHost::play()
{
    processor.prepareToPlay(scenario.sampleRate, scenario.blockSize);
    setRawParameter(processor.apvts, "swing", scenario.swing);
    TolvaneAudioProcessor::PatternContext context;
    context.bars = scenario.bars;
    processor.commitPattern(scenario.pattern, {}, context, {});
    processor.setPlayHead(&playHead);
    record.breakTolerance = kToleranceSeconds * scenario.sampleRate;

    const auto endSample = static_cast<int64_t>(std::llround(scenario.seconds * scenario.sampleRate));
    size_t nextEvent = 0;
    int block = 0;
    double lastPpq = 0.0;
    double lastBpm = 0.0;
    bool lastBlockHeldOneRun = false;
    while (now < endSample)
    {
        while (nextEvent < scenario.events.size() && scenario.events[nextEvent].block <= block)
        {
            const auto& event = scenario.events[nextEvent++];
            const double here = static_cast<double>(now);
            if (event.kind == TransportEvent::Kind::locate)
            {
                endRun(here, "locate", true);
                run = runFrom(here, event.quarter, true);
                lastBlockHeldOneRun = false;
                continue;
            }
            // A stall repeats the previous block's report, which only a block that held one run can give.
            if (event.kind == TransportEvent::Kind::stall && !lastBlockHeldOneRun)
                continue;
            const bool stops = event.kind == TransportEvent::Kind::stop;
            const double frozenAt = quarterAt(run, here);
            endRun(here, stops ? "stop" : "stall", stops);
            for (int stalled = 0; stalled < event.blocks && now < endSample; ++stalled, ++block)
            {
                const int numSamples = static_cast<int>(std::min<int64_t>(nextBlockSize(), endSample - now));
                playHead.ppq = lastPpq;
                playHead.bpm = lastBpm;
                render(numSamples, !stops);
                now += numSamples;
            }
            run = runFrom(static_cast<double>(now), stops ? event.quarter : frozenAt, stops);
            lastBlockHeldOneRun = !stops;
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
        lastBlockHeldOneRun = runStart < here && run.sample == runStart;
        now += numSamples;
        ++block;
    }
    endRun(static_cast<double>(now), "the end", false);
    // The transport stops: whatever still sounds ends here.
    render(64, false);
    return record;
}
