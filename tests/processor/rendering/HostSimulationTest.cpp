#include "NoteLedger.h"

#include <random>

namespace
{
constexpr int kBlocks = 100000;
constexpr int kMaxBlock = 8192;
// The longest possible note: a slide across a whole 8-bar loop at 20 BPM and 192 kHz, plus a block.
constexpr int64_t kLongestPossibleNote = (128 + 1) * 144000 + kMaxBlock;

class HostSimulation : public RendererTest
{
  protected:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    double pickReal(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random);
    }
    bool chance(double probability) { return pickReal(0.0, 1.0) < probability; }

    void regenerate()
    {
        setParameter("bars", static_cast<float>(pick(0, 3)));
        setParameter("swing", static_cast<float>(pick(0, 100)) / 100.0f);
        setParameter("genre", static_cast<float>(pick(0, 7)));
        processor->generateNewPattern();
    }

    std::mt19937 random{20240611};
};
} // namespace

TEST_F(HostSimulation, EveryNoteOnGetsExactlyOneNoteOffAndNothingSticks)
{
    regenerate();
    double sampleRate = 48000.0;
    double bpm = 120.0;
    double ppq = 0.0;
    bool bypassed = false;
    int64_t now = 0;
    NoteLedger ledger;
    juce::AudioBuffer<float> audio(2, kMaxBlock);
    juce::MidiBuffer midi;

    for (int block = 0; block < kBlocks; ++block)
    {
        if (chance(0.005))
        {
            sampleRate = pickReal(22050.0, 192000.0);
            processor->prepareToPlay(sampleRate, kMaxBlock);
        }
        if (chance(0.02))
            bpm = chance(0.1) ? pickReal(0.0, 2000.0) : pickReal(60.0, 180.0);
        if (chance(0.01))
            ppq = pickReal(-8.0, 40.0);
        // Mostly playing, with stops and bypassed stretches now and then.
        if (chance(playHead.playing ? 0.005 : 0.05))
            playHead.playing = !playHead.playing;
        if (chance(bypassed ? 0.05 : 0.003))
            bypassed = !bypassed;
        if (chance(0.002))
            processor->releaseResources();
        if (chance(0.001))
            regenerate();

        const int numSamples = pick(1, kMaxBlock);
        playHead.bpm = bpm;
        playHead.ppq = ppq;
        audio.setSize(2, numSamples, false, false, true);
        midi.clear();
        if (bypassed)
            processor->processBlockBypassed(audio, midi);
        else
            processor->processBlock(audio, midi);
        ledger.take(noteEventsOf(midi), now);

        ASSERT_LE(processor->activeNoteCount, TolvaneAudioProcessor::kMaxActiveNotes);
        if (bypassed || !playHead.playing)
        {
            ASSERT_EQ(ledger.stillSounding(), 0) << "block " << block;
        }

        now += numSamples;
        if (playHead.playing)
            ppq += numSamples / sampleRate * bpm / 60.0;
    }

    playHead.playing = false;
    midi.clear();
    processor->processBlock(audio, midi);
    ledger.take(noteEventsOf(midi), now);

    EXPECT_GT(ledger.noteOns, 10000);
    EXPECT_EQ(ledger.unmatchedOffs, 0);
    EXPECT_EQ(ledger.noteOffs, ledger.noteOns);
    EXPECT_EQ(ledger.stillSounding(), 0);
    EXPECT_LE(ledger.longestNote, kLongestPossibleNote);
}
