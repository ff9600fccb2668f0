#include "PluginProcessor.h"

#include "MidiVelocity.h"
#include "NoteTiming.h"
#include "PlaybackCursor.h"
#include "RemapNote.h"
#include "SampleRate.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMinimumUsableBpm = 1.0;
constexpr double kLowestBpm = 20.0;
constexpr double kHighestBpm = 999.0;
constexpr juce::uint8 kNoteOn = 0x90;
constexpr juce::uint8 kNoteOff = 0x80;

void addNoteEvent(juce::MidiBuffer& midi, juce::uint8 status, int32_t pitch, int velocity, int sampleOffset)
{
    const juce::uint8 bytes[3] = {status, static_cast<juce::uint8>(pitch & 0x7F),
                                  static_cast<juce::uint8>(velocity)};
    midi.addEvent(bytes, 3, sampleOffset);
}

// Note-off offsets are truncated toward zero; beyond the int range only "later than this block" matters.
int64_t samplesFor(double steps, double samplesPerStep)
{
    return static_cast<int64_t>(steps * samplesPerStep);
}

// Note-ons go to the nearest sample, which is also what decides the block a start belongs to.
int64_t nearestSampleFor(double steps, double samplesPerStep)
{
    return static_cast<int64_t>(std::floor(steps * samplesPerStep + 0.5));
}

// The first pass through the loop at which a note on loop step `step` lies at or after the unswung step
// `from`; all whole numbers, so the arithmetic is exact.
double firstPassFrom(int32_t step, double from, double loopSteps)
{
    double pass = std::floor((from - step) / loopSteps);
    while (step + pass * loopSteps < from)
        ++pass;
    while (step + (pass - 1.0) * loopSteps >= from)
        --pass;
    return pass;
}

std::optional<LoopRange> loopRangeOf(const juce::AudioPlayHead::PositionInfo& position)
{
    const auto points = position.getLoopPoints();
    if (!position.getIsLooping() || !points.hasValue() || !std::isfinite(points->ppqStart) ||
        !std::isfinite(points->ppqEnd) || !(points->ppqEnd > points->ppqStart))
        return std::nullopt;
    return LoopRange{points->ppqStart, points->ppqEnd};
}
} // namespace

void TolvaneAudioProcessor::prepareToPlay(double newSampleRate, int)
{
    sampleRate = usableSampleRate(newSampleRate);
}

void TolvaneAudioProcessor::releaseResources()
{
    if (activeNoteCount > 0)
        allNotesOffPending = true;
}

void TolvaneAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    audio.clear();
    allNotesOffPending = false;
    flushAllNotesOff(midi);
    playbackCursor.relocate();
}

void TolvaneAudioProcessor::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    audio.clear();
    if (allNotesOffPending.exchange(false))
        flushAllNotesOff(midi);

    const int numSamples = audio.getNumSamples();
    if (numSamples <= 0)
        return;

    auto* hostPlayHead = getPlayHead();
    const auto position = hostPlayHead != nullptr ? hostPlayHead->getPosition()
                                                  : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    if (!position.hasValue() || !position->getIsPlaying())
    {
        flushAllNotesOff(midi);
        playbackCursor.relocate();
        return;
    }

    if (const auto bpm = position->getBpm();
        bpm.hasValue() && std::isfinite(*bpm) && *bpm > kMinimumUsableBpm)
    {
        playbackBpm = std::clamp(*bpm, kLowestBpm, kHighestBpm);
        hostBpm = playbackBpm;
    }

    sendDueNoteOffs(midi, numSamples);

    const auto ppq = position->getPpqPosition();
    if (!ppq.hasValue() || !std::isfinite(*ppq))
    {
        playbackCursor.relocate();
        return;
    }

    // Advanced before the lock is tried: the notes of a block that finds the lock busy are skipped, not
    // delayed to the next block.
    const BlockPlan plan =
        playbackCursor.advance({*ppq, numSamples, sampleRate, playbackBpm, loopRangeOf(*position)});
    const double swingOffset = swingOffsetSteps(swingRaw);

    const juce::SpinLock::ScopedTryLockType lock(patternLock);
    const bool locked = lock.isLocked();
    // A newly committed pattern's notes are new ones: they start from the play point, as after a locate,
    // whatever the previous pattern had played under another swing.
    const bool newPattern = locked && patternMeta.revision != playedRevision;
    if (locked)
        playedRevision = patternMeta.revision;
    const bool playable = locked && !livePattern.empty();
    // Until the timer re-fits the pattern to a new key, scale or octave, its notes are moved there as
    // they start, so that a change on a beat is heard on that beat.
    const PatternContext heardContext = contextParameters.read();
    for (int index = 0; index < plan.segmentCount; ++index)
    {
        const BlockSegment& segment = plan.segments[static_cast<size_t>(index)];
        if (!segment.continues || (index == 0 && newPattern))
            playedStarts.restart(segment.begin, swingOffset);
        if (playable)
            startPatternNotes(midi, numSamples, plan.samplesPerStep, segment, swingOffset, heardContext);
        playedStarts.playedUntil(segment.end, swingOffset);
    }
}

void TolvaneAudioProcessor::flushAllNotesOff(juce::MidiBuffer& midi)
{
    for (int32_t i = 0; i < activeNoteCount; ++i)
        addNoteEvent(midi, kNoteOff, activeNotes[static_cast<size_t>(i)].note, 0, 0);
    activeNoteCount = 0;
}

void TolvaneAudioProcessor::sendDueNoteOffs(juce::MidiBuffer& midi, int numSamples)
{
    for (int32_t i = 0; i < activeNoteCount;)
    {
        auto& entry = activeNotes[static_cast<size_t>(i)];
        if (entry.samplesLeft < numSamples)
        {
            addNoteEvent(midi, kNoteOff, entry.note, 0, std::clamp(entry.samplesLeft, 0, numSamples - 1));
            --activeNoteCount;
            entry = activeNotes[static_cast<size_t>(activeNoteCount)];
        }
        else
        {
            entry.samplesLeft -= numSamples;
            ++i;
        }
    }
}

// Called with patternLock held. Plays every note not yet played whose start lies before the segment's end;
// one whose start swing has just moved behind the segment's beginning plays at its first sample.
void TolvaneAudioProcessor::startPatternNotes(juce::MidiBuffer& midi, int numSamples, double samplesPerStep,
                                              const BlockSegment& segment, double swingOffset,
                                              const PatternContext& heardContext)
{
    const double loopSteps = loopLengthSteps(liveContext.bars);
    const int64_t lastSample = numSamples - 1;
    for (size_t index = 0; index < livePattern.size(); ++index)
    {
        const auto& note = livePattern[index];
        const bool odd = (note.step & 1) != 0;
        double pass = firstPassFrom(note.step, playedStarts.firstUnplayed(odd), loopSteps);
        // Most notes do not start in a given block: they cost no more than this test.
        if (!(PlayedStarts::startOf(note.step + pass * loopSteps, odd, swingOffset) < segment.end))
            continue;
        const NoteSpan span = noteTiming(livePattern, index, loopSteps, swingOffset);
        // The pending note-off names this pitch too, whatever the context is by then.
        const int32_t pitch = pitchInContext(note.pitch, liveContext, heardContext);
        for (;; ++pass)
        {
            const double start = PlayedStarts::startOf(note.step + pass * loopSteps, odd, swingOffset);
            if (!(start < segment.end))
                break;
            const double rel = start - segment.hostStart;
            const int64_t on = std::clamp(nearestSampleFor(rel, samplesPerStep), int64_t{0}, lastSample);
            addNoteEvent(midi, kNoteOn, pitch, midiVelocity(note.velocity), static_cast<int>(on));
            const int64_t off = std::max(samplesFor(rel + span.duration, samplesPerStep), on + 1);
            if (off < numSamples)
                addNoteEvent(midi, kNoteOff, pitch, 0, static_cast<int>(off));
            else if (activeNoteCount == kMaxActiveNotes)
                addNoteEvent(midi, kNoteOff, pitch, 0, numSamples - 1);
            else
                activeNotes[static_cast<size_t>(activeNoteCount++)] = {
                    pitch, static_cast<int32_t>(std::min<int64_t>(off - numSamples, INT32_MAX))};
        }
    }
}
