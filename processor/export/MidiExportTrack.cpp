/*
 * Lays the pattern out as one MIDI track: meta events at tick 0, then note on and off pairs placed
 * by noteTiming and converted from steps to ticks, then the end of track at the loop's end.
 */
#include "MidiExportTrack.h"

#include "MidiVelocity.h"
#include "NoteTiming.h"

#include <algorithm>
#include <cmath>

namespace
{
// 120 ticks per step at 480 per quarter gives 4 steps per quarter and 16 steps per 1920-tick bar.
constexpr double kTicksPerStep = 120.0;
constexpr int kTicksPerBar = 1920;
constexpr double kMicrosecondsPerMinute = 60000000.0;
constexpr long kMaxTempoValue = 0xffffff; // three bytes in the tempo event

int tickOf(double steps)
{
    // Swung starts fall between steps and round to the nearest tick: 2.3 steps gives 276.
    return static_cast<int>(std::round(steps * kTicksPerStep));
}

juce::MidiMessageSequence noteEvents(const BasslineGen::Pattern& notes, double loopSteps, double swingOffset,
                                     int endTick)
{
    juce::MidiMessageSequence events;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // Notes outside the loop are not written, but still count as successors for the timing.
        if (note.step < 0 || note.step >= loopSteps)
            continue;
        const NoteSpan span = noteTiming(notes, i, loopSteps, swingOffset);
        const int onTick = tickOf(span.start);
        const int rawOffTick = tickOf(span.start + span.duration);
        // A note is at least one tick long and otherwise ends by the loop's end: on 1910, raw off
        // 2040 and end 1920 give 1920.
        const int offTick = rawOffTick < onTick + 1 ? onTick + 1 : std::min(rawOffTick, endTick);
        // Masking keeps the note number within 0..127.
        const int noteNumber = note.pitch & 0x7f;
        events.addEvent(
            juce::MidiMessage::noteOn(1, noteNumber, static_cast<juce::uint8>(midiVelocity(note.velocity)))
                .withTimeStamp(onTick));
        events.addEvent(
            juce::MidiMessage::noteOff(1, noteNumber, static_cast<juce::uint8>(0)).withTimeStamp(offTick));
    }
    events.sort();
    // After sorting, updateMatchedPairs links each note on to its note off.
    events.updateMatchedPairs();
    return events;
}
} // namespace

juce::MidiMessageSequence buildExportTrack(const BasslineGen::Pattern& notes, int32_t bars,
                                           double swingOffset, double bpm, const juce::String& trackName)
{
    const int32_t clampedBars = std::clamp(bars, 1, BasslineGen::kMaxBars);
    const double loopSteps = loopLengthSteps(clampedBars);
    const int endTick = clampedBars * kTicksPerBar;

    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::textMetaEvent(3, trackName).withTimeStamp(0));
    track.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4).withTimeStamp(0));
    if (std::isfinite(bpm) && bpm > 1.0)
    {
        // The renderer keeps the tempo within 20..999 bpm; the clamp only keeps a stray value in 3 bytes.
        const long microseconds = std::clamp(std::lround(kMicrosecondsPerMinute / bpm), 1L, kMaxTempoValue);
        track.addEvent(juce::MidiMessage::tempoMetaEvent(static_cast<int>(microseconds)).withTimeStamp(0));
    }

    track.addSequence(noteEvents(notes, loopSteps, swingOffset, endTick), 0.0);

    track.addEvent(juce::MidiMessage::endOfTrack().withTimeStamp(endTick));
    // Sorted again so the note events interleave with the meta events by time before the pairs are
    // relinked.
    track.sort();
    track.updateMatchedPairs();
    return track;
}
