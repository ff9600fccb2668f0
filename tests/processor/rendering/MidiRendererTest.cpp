/*
 * Tests the processor's MIDI renderer one block at a time through the RendererTest fixture.
 * livePatternIs sets the pattern and its bar count, and the fake play head supplies position,
 * tempo and transport state. render(n) runs one block of n samples and returns that block's note
 * events as offset, on or off, note and velocity. Tests that play several blocks set playHead.ppq
 * to each block's start themselves, and shift each event's offset by the samples already played to
 * get absolute times. The checks cover where note-ons and note-offs land, note-offs carried into
 * later blocks, loop passes, tempo and sample-rate limits, velocity mapping, the active-note
 * table's limit, and each way that sounding notes get ended.
 */
#include "RendererFixture.h"

#include <algorithm>
#include <iterator>

namespace
{
// 48000 samples a second times 15 / 120 seconds a sixteenth-note step gives 6000 samples a step.
constexpr int kSamplesPerStep = 6000; // 48 kHz at 120 BPM
} // namespace

TEST_F(RendererTest, PlacesNoteOnAndOffAtTheirSampleOffsets)
{
    // The note on step 1 has length 1 and velocity 0.5; the note on step 8 has length 2 and the
    // default velocity.
    livePatternIs({makeNote(1, 36, 1.0f, false, 0.5f), makeNote(8, 43, 2.0f)}, 1);
    const auto events = render(16 * kSamplesPerStep);
    // Each note-off comes after 0.95 of the note's length: 6000 + 0.95 × 6000 = 11700, and 48000 +
    // 1.9 × 6000 = 59400. Velocity 0.5 becomes 64 and the default becomes 127.
    const std::vector<NoteEvent> expected = {
        {1 * kSamplesPerStep, true, 36, 64},
        {11700, false, 36, 0},
        {8 * kSamplesPerStep, true, 43, 127},
        {8 * kSamplesPerStep + 11400, false, 43, 0},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(processor->activeNoteCount, 0);
}

TEST_F(RendererTest, NoteOnGoesToTheNearestSampleAndItsNoteOffIsTruncated)
{
    processor->prepareToPlay(44100.0, 512);
    playHead.bpm = 128.0; // 5167.96875 samples per step
    livePatternIs({makeNote(4, 36)}, 1);
    // 0.875 quarters is 3.5 steps, so the block starts half a step before the note on step 4.
    playHead.ppq = 3.5 / 4.0;
    const auto events = render(4000);
    ASSERT_EQ(events.size(), 1u);
    // Half a step in: 2583.98 samples.
    EXPECT_EQ(events[0], (NoteEvent{2584, true, 36, 127}));
    // The note-off at 7493 lies beyond this 4000-sample block, so the note stays in the table.
    ASSERT_EQ(processor->activeNoteCount, 1);
    // Off at (0.5 + 0.95) steps = 7493.55 samples, 3493 after this block.
    EXPECT_EQ(processor->activeNotes[0].samplesLeft, 7493 - 4000);
}

TEST_F(RendererTest, PendingNoteOffArrivesInALaterBlock)
{
    livePatternIs({makeNote(0, 36, 2.0f)}, 1);
    EXPECT_EQ(render(512), (std::vector<NoteEvent>{{0, true, 36, 127}}));
    // Off at 1.9 steps = 11400 samples.
    int elapsed = 512;
    std::vector<NoteEvent> offs;
    while (offs.empty() && elapsed < 20000)
    {
        // Quarters are samples / (4 × 6000). The note-off at 11400 falls in the block that starts
        // at 11264, at offset 136.
        playHead.ppq = elapsed / (4.0 * kSamplesPerStep);
        auto events = render(512);
        for (const auto& event : events)
            if (!event.on)
                offs.push_back({event.offset + elapsed, false, event.note, 0});
        elapsed += 512;
    }
    EXPECT_EQ(offs, (std::vector<NoteEvent>{{11400, false, 36, 0}}));
    EXPECT_EQ(processor->activeNoteCount, 0);
}

TEST_F(RendererTest, NegativePositionMapsIntoTheLoop)
{
    // Two bars make a 32-step loop.
    livePatternIs({makeNote(28, 40)}, 2);
    playHead.ppq = -1.0; // step -4 is step 28 of a 32-step loop
    const auto events = render(100);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], (NoteEvent{0, true, 40, 127}));
}

TEST_F(RendererTest, BlockLongerThanTheLoopPlaysEachPass)
{
    livePatternIs({makeNote(0, 36, 1.0f)}, 1);
    // One block of 288000 samples covers three 96000-sample passes, and each pass strikes the note
    // and ends it 5700 samples later.
    const auto events = render(3 * 16 * kSamplesPerStep);
    std::vector<NoteEvent> expected;
    for (int pass = 0; pass < 3; ++pass)
    {
        expected.push_back({pass * 16 * kSamplesPerStep, true, 36, 127});
        expected.push_back({pass * 16 * kSamplesPerStep + 5700, false, 36, 0});
    }
    EXPECT_EQ(events, expected);
}

TEST_F(RendererTest, TempoIsClampedOrIgnored)
{
    struct TempoCase
    {
        double hostBpm;
        double expectedBpm;
    };
    // The cases run in order, and each expectation depends on the one before it. Tempos of 1 BPM
    // or less keep the earlier tempo (120 at first). 10 is raised to 20 and 2000 is lowered to
    // 999. Infinity keeps the 90 set just before it, as does a missing tempo.
    const TempoCase cases[] = {{0.5, 120.0}, {1.0, 120.0},
                               {10.0, 20.0}, {2000.0, 999.0},
                               {90.0, 90.0}, {std::numeric_limits<double>::infinity(), 90.0}};
    livePatternIs({makeNote(1, 36)}, 1);
    for (const auto& c : cases)
    {
        playHead.bpm = c.hostBpm;
        render(16);
        EXPECT_DOUBLE_EQ(processor->playbackBpm, c.expectedBpm) << c.hostBpm;
        EXPECT_DOUBLE_EQ(processor->hostBpm.load(), c.expectedBpm) << c.hostBpm;
    }
    playHead.bpm = juce::Optional<double>();
    render(16);
    EXPECT_DOUBLE_EQ(processor->playbackBpm, 90.0);

    // 20 BPM at 48 kHz: 36000 samples per step.
    playHead.bpm = 10.0;
    const auto events = render(40000);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], (NoteEvent{36000, true, 36, 127}));
}

TEST_F(RendererTest, VelocityMapsToMidiRange)
{
    // Velocities 0, 0.5, 1 and 0.05 map to 1, 64, 127 and 6. These results fit rounding v × 127
    // with a least value of 1: 63.5 becomes 64 and 6.35 becomes 6.
    livePatternIs({makeNote(0, 36, 1.0f, false, 0.0f), makeNote(2, 37, 1.0f, false, 0.5f),
                   makeNote(4, 38, 1.0f, false, 1.0f), makeNote(6, 39, 1.0f, false, 0.05f)},
                  1);
    std::vector<int> velocities;
    for (const auto& event : render(16 * kSamplesPerStep))
        if (event.on)
            velocities.push_back(event.velocity);
    EXPECT_EQ(velocities, (std::vector<int>{1, 64, 127, 6}));
}

TEST_F(RendererTest, FullNoteOffTableCutsTheNoteAtTheBlocksLastSample)
{
    livePatternIs({makeNote(2, 36, 8.0f)}, 1);
    render(2 * kSamplesPerStep - 96);
    // Every slot of the table is filled and marked as full, so the note struck 96 samples into the
    // next block finds no free slot. It is ended at that block's last sample, 511, and the count
    // stays at the limit.
    for (auto& entry : processor->activeNotes)
        entry = {50, 1 << 30};
    processor->activeNoteCount = TolvaneAudioProcessor::kMaxActiveNotes;
    playHead.ppq = (2 * kSamplesPerStep - 96) / (4.0 * kSamplesPerStep);
    const auto events = render(512);
    EXPECT_EQ(events, (std::vector<NoteEvent>{{96, true, 36, 127}, {511, false, 36, 0}}));
    EXPECT_EQ(processor->activeNoteCount, TolvaneAudioProcessor::kMaxActiveNotes);
}

TEST_F(RendererTest, ShortestNoteLastsFiveHundredthsOfAStep)
{
    processor->prepareToPlay(22050.0, 512);
    // 22050 × 15 / 999 is about 331.08 samples a step. A length of 0.01 still sounds for 0.05 of a
    // step, and 16.55 samples is cut down to 16. The note on step 1 lies beyond the 100-sample
    // block.
    playHead.bpm = 999.0; // about 331 samples per step: 0.05 step is 16.55 samples
    livePatternIs({makeNote(0, 36, 0.01f), makeNote(1, 38)}, 1);
    EXPECT_EQ(render(100), (std::vector<NoteEvent>{{0, true, 36, 127}, {16, false, 36, 0}}));
}

TEST_F(RendererTest, StoppedTransportEndsEverySoundingNoteAtSampleZero)
{
    // The first note slides into the second, whose start the block just reaches: both sound at its end.
    livePatternIs({makeNote(0, 36, 8.0f, true), makeNote(2, 40, 8.0f)}, 1);
    // 12288 samples passes step 2's start at sample 12000.
    render(12288);
    ASSERT_EQ(processor->activeNoteCount, 2);

    playHead.playing = false;
    const auto events = render(512);
    EXPECT_EQ(events, (std::vector<NoteEvent>{{0, false, 36, 0}, {0, false, 40, 0}}));
    EXPECT_EQ(processor->activeNoteCount, 0);
}

TEST_F(RendererTest, AJumpEndsEverySoundingNoteWhereItLands)
{
    livePatternIs({makeNote(0, 36, 8.0f), makeNote(8, 40, 8.0f)}, 1);
    render(512);
    ASSERT_EQ(processor->activeNoteCount, 1);
    // The jump lands exactly on step 8's start, so the old note ends and the new one strikes at
    // sample 0.
    playHead.ppq = 2.0; // step 8
    EXPECT_EQ(render(512), (std::vector<NoteEvent>{{0, false, 36, 0}, {0, true, 40, 127}}));
    EXPECT_EQ(processor->activeNoteCount, 1);
}

TEST_F(RendererTest, ANoteStruckWhileItSoundsEndsItFirstAndItsOwnNoteOffGoes)
{
    // A new pattern comes in while a long note sounds, and strikes the same note a step later.
    livePatternIs({makeNote(0, 36, 8.0f)}, 1);
    render(512);
    livePatternIs({makeNote(1, 36, 1.0f)}, 1);
    std::vector<NoteEvent> heard;
    for (int elapsed = 512; elapsed < 16 * kSamplesPerStep; elapsed += 512)
    {
        playHead.ppq = elapsed / (4.0 * kSamplesPerStep);
        for (const auto& event : render(512))
            heard.push_back({event.offset + elapsed, event.on, event.note, event.velocity});
    }
    // Only three events are expected: the long note is ended where the same note strikes again,
    // and it sends no second note-off later.
    EXPECT_EQ(heard, (std::vector<NoteEvent>{{kSamplesPerStep, false, 36, 0},
                                             {kSamplesPerStep, true, 36, 127},
                                             {kSamplesPerStep + 5700, false, 36, 0}}));
}

TEST_F(RendererTest, MissingPlayHeadOrPositionEndsNotes)
{
    livePatternIs({makeNote(0, 36, 8.0f)}, 1);
    render(512);
    ASSERT_EQ(processor->activeNoteCount, 1);
    // Losing the position, and later losing the play head altogether, each end the sounding note
    // at sample 0.
    playHead.hasPosition = false;
    EXPECT_EQ(render(512), (std::vector<NoteEvent>{{0, false, 36, 0}}));

    playHead.hasPosition = true;
    render(512);
    ASSERT_EQ(processor->activeNoteCount, 1);
    processor->setPlayHead(nullptr);
    EXPECT_EQ(render(512), (std::vector<NoteEvent>{{0, false, 36, 0}}));
    EXPECT_EQ(processor->activeNoteCount, 0);
}

TEST_F(RendererTest, ReleaseThenBypassedBlockSendsNoteOffs)
{
    livePatternIs({makeNote(0, 36, 8.0f)}, 1);
    render(512);
    processor->releaseResources();
    EXPECT_TRUE(processor->allNotesOffPending.load());
    // The second argument renders the block as bypassed. That block carries the pending
    // all-notes-off and clears the request.
    EXPECT_EQ(render(512, true), (std::vector<NoteEvent>{{0, false, 36, 0}}));
    EXPECT_FALSE(processor->allNotesOffPending.load());
    EXPECT_EQ(processor->activeNoteCount, 0);
}

TEST_F(RendererTest, ReleaseWithNothingSoundingRecordsNoRequest)
{
    processor->releaseResources();
    EXPECT_FALSE(processor->allNotesOffPending.load());
}

TEST_F(RendererTest, PendingRequestFlushesEvenInAnEmptyBlock)
{
    livePatternIs({makeNote(0, 36, 8.0f)}, 1);
    render(512);
    processor->releaseResources();
    // A block of zero samples still delivers the pending note-offs.
    EXPECT_EQ(render(0), (std::vector<NoteEvent>{{0, false, 36, 0}}));
    EXPECT_EQ(processor->activeNoteCount, 0);
}

TEST_F(RendererTest, WithoutPpqOnlyPendingNoteOffsGoOut)
{
    livePatternIs({makeNote(0, 36, 1.0f), makeNote(1, 40)}, 1);
    render(512);
    ASSERT_EQ(processor->activeNoteCount, 1);
    playHead.ppq = juce::Optional<double>();
    // With no position, only the note-off already owed goes out, at 5700 − 512 = 5188. The note on
    // step 1, which this block would reach, is not struck.
    EXPECT_EQ(render(2 * kSamplesPerStep), (std::vector<NoteEvent>{{5700 - 512, false, 36, 0}}));
    playHead.ppq = std::numeric_limits<double>::quiet_NaN();
    // The note-off went out in the block before, so a NaN position leaves nothing to send.
    EXPECT_TRUE(render(2 * kSamplesPerStep).empty());
}

TEST_F(RendererTest, BusyPatternLockSkipsNewNotesButNotPendingNoteOffs)
{
    livePatternIs({makeNote(0, 36, 1.0f), makeNote(1, 40)}, 1);
    render(512);
    {
        // While this block holds patternLock, the renderer strikes nothing new but still sends the
        // note-off it owes.
        const juce::SpinLock::ScopedLockType held(processor->patternLock);
        EXPECT_EQ(render(2 * kSamplesPerStep), (std::vector<NoteEvent>{{5700 - 512, false, 36, 0}}));
    }
    // With the lock released, quarter 4 is the next pass's first step, and notes play again.
    playHead.ppq = 4.0; // the next bar
    EXPECT_FALSE(render(2 * kSamplesPerStep).empty());
}

TEST_F(RendererTest, ClearsAudioAndPassesIncomingMidiThrough)
{
    livePatternIs({makeNote(0, 36)}, 1);
    juce::AudioBuffer<float> audio(2, 256);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill(audio.getWritePointer(channel), 0.25f, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(5, 70, static_cast<juce::uint8>(90)), 3);
    processor->processBlock(audio, midi);

    // The 0.25 filled into the buffer is cleared to silence. The incoming note on channel 5 keeps
    // its offset of 3, and the renderer's own note goes out on channel 1.
    EXPECT_EQ(audio.getMagnitude(0, 256), 0.0f);
    int passedThrough = 0;
    int produced = 0;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        passedThrough +=
            message.getChannel() == 5 && message.getNoteNumber() == 70 && metadata.samplePosition == 3;
        produced += message.getChannel() == 1 && message.isNoteOn();
    }
    EXPECT_EQ(passedThrough, 1);
    EXPECT_EQ(produced, 1);

    processor->processBlockBypassed(audio, midi);
    EXPECT_EQ(audio.getMagnitude(0, 256), 0.0f);
}

TEST_F(RendererTest, EmptyPatternPlaysNothing)
{
    // No pattern is set here, and a whole second of playing gives no events.
    EXPECT_TRUE(render(48000).empty());
}

TEST_F(RendererTest, SampleRateFallsBackForUnusableValues)
{
    for (const double bad :
         {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        // Preparing at 96000 first shows that each bad rate resets the value to 44100 rather than
        // keeping the earlier rate.
        processor->prepareToPlay(96000.0, 64);
        processor->prepareToPlay(bad, 64);
        EXPECT_EQ(processor->sampleRate, 44100.0) << bad;
    }
}

TEST_F(RendererTest, PositionThatWobblesStillPlaysEachStartOnceButAJumpBackReplays)
{
    livePatternIs({makeNote(0, 36), makeNote(1, 38)}, 1);
    // Converts an absolute sample to the quarter position the host would report for it.
    const auto ppqAt = [](double sample) { return sample / (4.0 * kSamplesPerStep); };
    const auto noteOnsOf = [](const std::vector<NoteEvent>& events)
    {
        std::vector<NoteEvent> ons;
        std::copy_if(events.begin(), events.end(), std::back_inserter(ons),
                     [](const NoteEvent& event) { return event.on; });
        return ons;
    };
    EXPECT_EQ(noteOnsOf(render(512)), (std::vector<NoteEvent>{{0, true, 36, 127}}));

    // Reported a few samples early, then late: still the same run of blocks, so nothing again.
    playHead.ppq = ppqAt(512 - 3);
    EXPECT_TRUE(noteOnsOf(render(512)).empty());
    playHead.ppq = ppqAt(1024 + 3);
    // This block runs from 1027 to exactly 6000. Step 1's start lies just past its end, so nothing
    // is struck yet.
    EXPECT_TRUE(noteOnsOf(render(4973)).empty());

    // Late by one sample at the next start: it comes at the first sample rather than not at all.
    playHead.ppq = ppqAt(kSamplesPerStep + 1);
    // Step 1's start at 6000 is one sample behind this block's reported position of 6001. It still
    // sounds, at offset 0.
    EXPECT_EQ(noteOnsOf(render(512)), (std::vector<NoteEvent>{{0, true, 38, 127}}));

    // A host loop back to the start is a jump.
    playHead.ppq = 0.0;
    EXPECT_EQ(noteOnsOf(render(512)), (std::vector<NoteEvent>{{0, true, 36, 127}}));
}
