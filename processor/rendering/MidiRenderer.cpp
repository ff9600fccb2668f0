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

    const auto ppq = position->getPpqPosition();
    if (!ppq.hasValue() || !std::isfinite(*ppq))
    {
        playbackCursor.relocate();
        closeBlock(midi, numSamples);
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
    for (int index = 0; index < plan.segmentCount(); ++index)
    {
        const BlockSegment segment = plan.segment(index);
        if (!segment.continues)
        {
            // Playback starts afresh (a loop wrap, a locate): what still sounds belongs to the timeline
            // before.
            endSoundingNotes(midi, segment.firstSample);
            playedStarts.restart(segment.begin, swingOffset);
        }
        else if (index == 0 && newPattern)
        {
            playedStarts.restart(segment.begin, swingOffset);
        }
        if (playable && segment.lastSample >= segment.firstSample)
            startPatternNotes(midi, numSamples, plan.samplesPerStep, segment, swingOffset, heardContext);
        playedStarts.playedUntil(segment.end, swingOffset);
    }
    closeBlock(midi, numSamples);
}

void TolvaneAudioProcessor::flushAllNotesOff(juce::MidiBuffer& midi)
{
    endSoundingNotes(midi, 0);
}

// Every sounding note ends at `sample`, or before it where its own note-off falls earlier.
void TolvaneAudioProcessor::endSoundingNotes(juce::MidiBuffer& midi, int64_t sample)
{
    for (int32_t i = 0; i < activeNoteCount; ++i)
    {
        const auto& entry = activeNotes[static_cast<size_t>(i)];
        addNoteEvent(midi, kNoteOff, entry.note, 0,
                     static_cast<int>(std::min<int64_t>(entry.samplesLeft, sample)));
    }
    activeNoteCount = 0;
}

// Sends the note-offs due at or before `sample` of this block.
void TolvaneAudioProcessor::sendNoteOffsDueBy(juce::MidiBuffer& midi, int64_t sample)
{
    for (int32_t i = 0; i < activeNoteCount;)
    {
        auto& entry = activeNotes[static_cast<size_t>(i)];
        if (entry.samplesLeft > sample)
        {
            ++i;
            continue;
        }
        addNoteEvent(midi, kNoteOff, entry.note, 0, entry.samplesLeft);
        entry = activeNotes[static_cast<size_t>(--activeNoteCount)];
    }
}

// The note-offs due in this block go out; the others are counted from the next block's first sample.
void TolvaneAudioProcessor::closeBlock(juce::MidiBuffer& midi, int numSamples)
{
    sendNoteOffsDueBy(midi, numSamples - 1);
    for (int32_t i = 0; i < activeNoteCount; ++i)
        activeNotes[static_cast<size_t>(i)].samplesLeft -= numSamples;
}

// Starts a note at sample `on` whose note-off falls at `off`, both counted from the block's first sample.
// The notes that end by then end first; a sounding note of the same number ends where this one starts, and
// its own note-off goes. So each note number has at most one entry.
void TolvaneAudioProcessor::startNote(juce::MidiBuffer& midi, int32_t pitch, int velocity, int64_t on,
                                      int64_t off, int numSamples)
{
    sendNoteOffsDueBy(midi, on);
    for (int32_t i = 0; i < activeNoteCount; ++i)
        if ((activeNotes[static_cast<size_t>(i)].note & 0x7F) == (pitch & 0x7F))
        {
            addNoteEvent(midi, kNoteOff, activeNotes[static_cast<size_t>(i)].note, 0, static_cast<int>(on));
            activeNotes[static_cast<size_t>(i)] = activeNotes[static_cast<size_t>(--activeNoteCount)];
            break;
        }
    addNoteEvent(midi, kNoteOn, pitch, velocity, static_cast<int>(on));
    if (activeNoteCount == kMaxActiveNotes)
        addNoteEvent(midi, kNoteOff, pitch, 0, static_cast<int>(std::min<int64_t>(off, numSamples - 1)));
    else
        activeNotes[static_cast<size_t>(activeNoteCount++)] = {
            pitch, static_cast<int32_t>(std::min<int64_t>(off, INT32_MAX))};
}

// Called with patternLock held. Plays, in the order of their starts, every note not yet played whose start
// lies before the segment's end; one whose start swing has just moved behind the segment's beginning plays at
// its first sample. Notes are visited by their unswung steps, which swing keeps in order.
void TolvaneAudioProcessor::startPatternNotes(juce::MidiBuffer& midi, int numSamples, double samplesPerStep,
                                              const BlockSegment& segment, double swingOffset,
                                              const PatternContext& heardContext)
{
    const double loopSteps = loopLengthSteps(liveContext.bars);
    const double from = std::min(playedStarts.firstUnplayed(false), playedStarts.firstUnplayed(true));
    double pass = std::floor(from / loopSteps);
    auto next =
        std::lower_bound(livePattern.begin(), livePattern.end(), from - pass * loopSteps,
                         [](const BasslineGen::BassNote& note, double step) { return note.step < step; });
    for (;; ++next)
    {
        if (next == livePattern.end())
        {
            next = livePattern.begin();
            ++pass;
        }
        const auto& note = *next;
        const bool odd = (note.step & 1) != 0;
        const double step = note.step + pass * loopSteps;
        const double start = PlayedStarts::startOf(step, odd, swingOffset);
        if (!(start < segment.end))
            return;
        if (step < playedStarts.firstUnplayed(odd))
            continue;
        const auto index = static_cast<size_t>(next - livePattern.begin());
        const double duration = noteTiming(livePattern, index, loopSteps, swingOffset).duration;
        const double rel = start - segment.hostStart;
        const int64_t on =
            std::clamp(nearestSample(rel, samplesPerStep), segment.firstSample, segment.lastSample);
        const int64_t off = std::max(samplesFor(rel + duration, samplesPerStep), on + 1);
        // The note-off names the pitch played too, whatever the context is by then.
        startNote(midi, pitchInContext(note.pitch, liveContext, heardContext), midiVelocity(note.velocity),
                  on, off, numSamples);
    }
}
