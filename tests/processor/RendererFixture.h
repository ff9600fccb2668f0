/*
 * Lets processor tests drive the plug-in through whole blocks and read back the notes it writes.
 * RendererTest builds on ProcessorTest: it points the processor at a FakePlayHead, sets swing to
 * zero and prepares at 48 kHz with 512-sample blocks. A test then commits a pattern with
 * livePatternIs and calls render, which runs one processBlock or processBlockBypassed on an empty
 * MIDI buffer and reduces the output to NoteEvents. The play head is detached before any processor
 * is destroyed, both in the destructor and in loadIntoAnotherHost.
 */
#pragma once

#include "FakePlayHead.h"
#include "ProcessorFixture.h"

#include <vector>

// One note message as a test compares it; velocity is set to 0 for every note-off, so offs compare
// equal whatever velocity they carry.
struct NoteEvent
{
    int offset;
    bool on;
    int note;
    int velocity;

    bool operator==(const NoteEvent& other) const
    {
        return offset == other.offset && on == other.on && note == other.note && velocity == other.velocity;
    }
};

inline std::ostream& operator<<(std::ostream& out, const NoteEvent& event)
{
    return out << (event.on ? "on " : "off ") << event.note << " v" << event.velocity << " @" << event.offset;
}

// Note events on channel 1 only; anything else in the buffer is passed-through input.
inline std::vector<NoteEvent> noteEventsOf(const juce::MidiBuffer& midi)
{
    std::vector<NoteEvent> events;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.getChannel() != 1 || !(message.isNoteOn() || message.isNoteOff()))
            continue;
        events.push_back({metadata.samplePosition, message.isNoteOn(), message.getNoteNumber(),
                          message.isNoteOn() ? message.getVelocity() : 0});
    }
    return events;
}

class RendererTest : public ProcessorTest
{
  protected:
    RendererTest()
    {
        processor->setPlayHead(&playHead);
        setParameter("swing", 0.0f);
        processor->prepareToPlay(48000.0, 512); // 120 BPM: 6000 samples per step
    }

    ~RendererTest() override { processor->setPlayHead(nullptr); }

    // Another host: a fresh plug-in, which has learnt nothing of the previous one (how its positions stray).
    void loadIntoAnotherHost()
    {
        processor->setPlayHead(nullptr);
        processor = std::make_unique<TolvaneAudioProcessor>();
        processor->setPlayHead(&playHead);
    }

    void livePatternIs(BasslineGen::Pattern notes, int32_t bars)
    {
        TolvaneAudioProcessor::PatternContext context;
        context.bars = bars;
        processor->commitPattern(std::move(notes), {}, context, {});
    }

    std::vector<NoteEvent> render(int numSamples, bool bypassed = false)
    {
        juce::AudioBuffer<float> audio(2, numSamples);
        juce::MidiBuffer midi;
        if (bypassed)
            processor->processBlockBypassed(audio, midi);
        else
            processor->processBlock(audio, midi);
        return noteEventsOf(midi);
    }

    FakePlayHead playHead;
};
