#include "AllocationCounter.h"
#include "RendererFixture.h"

namespace
{
struct RenderedBlock
{
    std::vector<NoteEvent> events;
    int64_t allocations = 0;
};

// The first block of a one-bar pattern with a note on every step, rendered by a fresh instance at the
// given rate into a MIDI buffer of the size a host would set aside.
RenderedBlock firstBlockAt(double sampleRate, int numSamples)
{
    FakePlayHead playHead;
    TolvaneAudioProcessor processor;
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(sampleRate, numSamples);
    BasslineGen::Pattern notes;
    for (int32_t step = 0; step < 16; ++step)
        notes.push_back(makeNote(step, 36 + step, 0.5f));
    TolvaneAudioProcessor::PatternContext context;
    context.bars = 1;
    processor.commitPattern(std::move(notes), {}, context, {});

    juce::AudioBuffer<float> audio(2, numSamples);
    juce::MidiBuffer midi;
    midi.ensureSize(64 * 1024);
    AllocationCounter::reset();
    {
        const AllocationCounter::Armed counting;
        processor.processBlock(audio, midi);
    }
    RenderedBlock block{noteEventsOf(midi), AllocationCounter::allocations()};
    processor.setPlayHead(nullptr);
    return block;
}
} // namespace

TEST_F(ProcessorTest, AbsurdSampleRatesPlayAsTheNearestUsableRate)
{
    const struct
    {
        double requested;
        double usable;
    } cases[] = {
        {0.1, 1000.0},
        {1e-300, 1000.0},
        {1e20, 1536000.0},
        {1e300, 1536000.0},
    };
    constexpr int kBlock = 256;
    for (const auto& c : cases)
    {
        const RenderedBlock absurd = firstBlockAt(c.requested, kBlock);
        EXPECT_EQ(absurd.events, firstBlockAt(c.usable, kBlock).events) << c.requested << " Hz";
        EXPECT_EQ(absurd.allocations, 0) << c.requested << " Hz";
    }
}
