#include "DueNoteOns.h"
#include "NoteLedger.h"

#include <random>

namespace
{
constexpr int kBlocks = 100000;
constexpr int kMaxBlock = 8192;
// The longest possible note: a slide across a whole 8-bar loop at 20 BPM and 192 kHz, plus a block.
constexpr int64_t kLongestPossibleNote = (128 + 1) * 144000 + kMaxBlock;

// A tempo the renderer plays as the host reports it, rather than clamping or ignoring it.
bool playableAsIs(double bpm)
{
    return bpm >= 20.0 && bpm <= 999.0;
}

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

    // The note-ons that the block just rendered owes the host. Blocks at tempos the renderer clamps or
    // ignores, and the block after them, owe nothing: the host's position then runs at another pace.
    void expectNoteOns(DueNoteOns& due, double ppq, int numSamples, int64_t firstSample, double sampleRate,
                       double bpm, bool continues)
    {
        const double swing = swingOffsetSteps(processor->apvts.getRawParameterValue("swing"));
        const double loopSteps = loopLengthSteps(processor->liveContext.bars);
        const bool samePattern =
            samePatternAs(processor->livePattern) && loopSteps == lastLoopSteps && swing == lastSwing;
        lastPattern = processor->livePattern;
        lastLoopSteps = loopSteps;
        lastSwing = swing;
        due.expect({processor->livePattern, loopSteps, swing, ppq * 4.0, numSamples, sampleRate * 15.0 / bpm,
                    firstSample},
                   continues && samePattern);
    }

    bool samePatternAs(const BasslineGen::Pattern& notes) const { return samePattern(notes, lastPattern); }

    std::mt19937 random{20240611};
    BasslineGen::Pattern lastPattern;
    double lastLoopSteps = 0.0;
    double lastSwing = 0.0;
};
} // namespace

TEST_F(HostSimulation, EveryNoteOnComesOnceAndGetsExactlyOneNoteOffAndNothingSticks)
{
    regenerate();
    double sampleRate = 48000.0;
    double bpm = 120.0;
    double ppq = 0.0;
    bool bypassed = false;
    int64_t now = 0;
    NoteLedger ledger;
    DueNoteOns due;
    bool previousChecked = false;
    int movedSinceBreak = 0; // playing blocks since the transport started or jumped
    double previousBpm = bpm;
    double lastBlockQuarters = 0.0;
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
        bool jumped = false;
        // Right after a start or a jump, the host's first motion is all that tells its pace, so a jump then
        // would be taken for it: jumps come once the host has moved on by a block.
        if (movedSinceBreak >= 2 && chance(0.01))
        {
            // A jump, not a drift within a block's length that the renderer bridges as a host's rounding or
            // stale tempo.
            const double nudge = 0.25 + 2.0 * lastBlockQuarters;
            const double target = pickReal(-8.0, 40.0);
            ppq = std::abs(target - ppq) < nudge ? target + 2.0 * nudge : target;
            jumped = true;
        }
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
        const auto events = noteEventsOf(midi);
        ledger.take(events, now);

        const bool checked = !bypassed && playHead.playing && playableAsIs(bpm) && playableAsIs(previousBpm);
        if (checked)
        {
            expectNoteOns(due, ppq, numSamples, now, sampleRate, bpm, previousChecked && !jumped);
            for (const auto& event : events)
                if (event.on)
                    due.heard(event.note, now + event.offset);
        }
        else
        {
            due.passed(sampleRate * 15.0 / processor->playbackBpm);
        }
        previousChecked = checked;
        movedSinceBreak = bypassed || !playHead.playing ? 0 : (jumped ? 1 : movedSinceBreak + 1);
        previousBpm = bpm;

        ASSERT_LE(processor->activeNoteCount, TolvaneAudioProcessor::kMaxActiveNotes);
        if (bypassed || !playHead.playing)
        {
            ASSERT_EQ(ledger.stillSounding(), 0) << "block " << block;
        }

        now += numSamples;
        lastBlockQuarters = numSamples / sampleRate * bpm / 60.0;
        if (playHead.playing)
            ppq += lastBlockQuarters;
    }

    playHead.playing = false;
    midi.clear();
    processor->processBlock(audio, midi);
    ledger.take(noteEventsOf(midi), now);

    EXPECT_GT(ledger.noteOns, 10000);
    EXPECT_GT(due.dueCount(), 10000u);
    EXPECT_EQ(due.faults(), "");
    EXPECT_EQ(ledger.unmatchedOffs, 0);
    EXPECT_EQ(ledger.noteOffs, ledger.noteOns);
    EXPECT_EQ(ledger.stillSounding(), 0);
    EXPECT_LE(ledger.longestNote, kLongestPossibleNote);
}
