#include "AllocationCounter.h"
#include "NoteLedger.h"
#include "PatternTestHelpers.h"

#include <cmath>
#include <random>
#include <thread>

namespace
{
constexpr int kSyntheticEngine = 9;
constexpr int kMaxBlock = 4096;
// Long enough for the threads to meet many times over.
constexpr int kMinimumGenerations = 1000;
constexpr int64_t kMinimumBlocks = 100000;
constexpr float kSyntheticVelocity = 0.01f; // plays as MIDI velocity 1, below anything finalised

// A pattern whose every note has the same pitch, so a mix of two patterns shows up at once.
struct SyntheticPattern
{
    BasslineGen::Pattern notes;
    TolvaneAudioProcessor::PatternContext context;
    TolvaneAudioProcessor::PatternMeta meta;
};

SyntheticPattern syntheticPattern(int32_t tag)
{
    SyntheticPattern pattern;
    pattern.context.bars = 1 << (tag % 4);
    for (int32_t step = 0; step < 16 * pattern.context.bars; step += 4)
        pattern.notes.push_back({step, tag, kSyntheticVelocity, 2.0f, false});
    pattern.meta.engine = kSyntheticEngine;
    pattern.meta.seed = static_cast<uint32_t>(tag);
    pattern.meta.lastTemplate = tag;
    return pattern;
}

void commitSynthetic(TolvaneAudioProcessor& processor, int32_t tag)
{
    auto pattern = syntheticPattern(tag);
    auto source = pattern.notes;
    processor.commitPattern(std::move(pattern.notes), std::move(source), pattern.context, pattern.meta);
}

// What the audio thread saw; checked on the test thread after it joined.
struct AudioThreadReport
{
    int64_t blocks = 0;
    int64_t blocksWithNotes = 0;
    int64_t tornBlocks = 0;
    NoteLedger ledger;
};

// Renders blocks of random size until told to stop, counting heap use inside the audio callbacks only.
class AudioThread
{
  public:
    AudioThread(TolvaneAudioProcessor& processorToRun, FakePlayHead& playHeadToMove)
        : processor(processorToRun), playHead(playHeadToMove)
    {
    }

    void run(const std::atomic<bool>& stop)
    {
        std::mt19937 random(7);
        juce::AudioBuffer<float> audio(2, kMaxBlock);
        juce::MidiBuffer midi;
        midi.ensureSize(64 * 1024);
        int64_t now = 0;
        double ppq = 0.0;
        // A two-bar loop whose wraps fall inside blocks, a position moving faster than the reported 120 BPM,
        // and now and then a block that stalls or jumps by half its length: every path of the playback cursor
        // runs.
        constexpr double kLoopQuarters = 8.0;
        playHead.loopPoints = juce::AudioPlayHead::LoopPoints{0.0, kLoopQuarters};
        while (!stop.load())
        {
            const int numSamples = 1 + static_cast<int>(random() % kMaxBlock);
            const bool bypassed = random() % 200 == 0;
            playHead.ppq = ppq;
            audio.setSize(2, numSamples, false, false, true);
            midi.clear();
            {
                const AllocationCounter::Armed counting;
                if (bypassed)
                    processor.processBlockBypassed(audio, midi);
                else
                    processor.processBlock(audio, midi);
            }
            ++blocksRendered;
            const auto events = noteEventsOf(midi);
            inspect(events);
            report.ledger.take(events, now);
            now += numSamples;
            const auto motion = random() % 64;
            const double pace = motion == 0 ? 0.0 : (motion == 1 ? 1.5 : 1.0);
            ppq = std::fmod(ppq + pace * numSamples / 48000.0 * 2.2, kLoopQuarters);
        }
        playHead.playing = false;
        midi.clear();
        processor.processBlock(audio, midi);
        report.ledger.take(noteEventsOf(midi), now);
    }

    AudioThreadReport report;
    std::atomic<int64_t> blocksRendered{0};

  private:
    // One block renders one pattern: synthetic note-ons (velocity 1) never mix with others or each other.
    void inspect(const std::vector<NoteEvent>& events)
    {
        ++report.blocks;
        int syntheticPitch = -1;
        bool synthetic = false;
        bool generated = false;
        bool torn = false;
        for (const auto& event : events)
        {
            if (!event.on)
                continue;
            if (event.velocity == 1)
            {
                torn |= syntheticPitch >= 0 && syntheticPitch != event.note;
                syntheticPitch = event.note;
                synthetic = true;
            }
            else
                generated = true;
        }
        report.blocksWithNotes += synthetic || generated;
        report.tornBlocks += torn || (synthetic && generated);
    }

    TolvaneAudioProcessor& processor;
    FakePlayHead& playHead;
};

class ConcurrentStore : public RendererTest
{
  protected:
    ConcurrentStore() { AllocationCounter::reset(); }

    // Generation and re-fit on this thread, state save (and restore when asked) on a host thread, while
    // the audio thread plays.
    void runWholeProcessor(bool hostRestoresState);
};

// A snapshot is consistent when it is wholly one synthetic commit or a finalised generated pattern.
bool snapshotIsConsistent(const patterntest::Snapshot& snapshot)
{
    const auto& [notes, source, context, meta] = snapshot;
    if (meta.engine == kSyntheticEngine)
    {
        const auto expected = syntheticPattern(meta.lastTemplate);
        bool same = notes.size() == expected.notes.size() && source.size() == notes.size() &&
                    context == expected.context && meta.seed == expected.meta.seed;
        for (size_t i = 0; same && i < notes.size(); ++i)
            same = notes[i].pitch == meta.lastTemplate && notes[i].step == expected.notes[i].step &&
                   source[i].pitch == meta.lastTemplate;
        return same;
    }
    bool finalised = meta.engine == BasslineGen::kStyleEngine && meta.seed != 0 && source.empty();
    for (size_t i = 0; finalised && i < notes.size(); ++i)
        finalised = notes[i].step >= 0 && notes[i].step < 16 * context.bars && notes[i].pitch >= 24 &&
                    notes[i].pitch <= 96 && (i == 0 || notes[i - 1].step < notes[i].step);
    return finalised;
}
} // namespace

TEST_F(ConcurrentStore, CounterSeesHeapUseOfTheArmedThreadOnly)
{
    std::thread([] { delete new int(3); }).join();
    EXPECT_EQ(AllocationCounter::allocations(), 0);
    {
        const AllocationCounter::Armed counting;
        int* volatile allocated = new int(3); // volatile: the pair may not be optimised away
        delete allocated;
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    }
    EXPECT_GE(AllocationCounter::allocations(), 2);
    EXPECT_GE(AllocationCounter::frees(), 2);
}

TEST_F(ConcurrentStore, AudioCallbacksNeitherAllocateNorFreeWhileAnotherThreadGenerates)
{
    setParameter("bars", 3.0f);
    processor->generateNewPattern();
    std::atomic<bool> stop{false};
    AudioThread audio(*processor, playHead);
    std::thread audioThread([&] { audio.run(stop); });

    for (int i = 0; i < kMinimumGenerations || audio.blocksRendered.load() < kMinimumBlocks; ++i)
    {
        setParameter("bars", static_cast<float>(i % 4));
        processor->generateNewPattern();
    }
    stop = true;
    audioThread.join();

    EXPECT_GT(audio.report.blocksWithNotes, 0);
    EXPECT_EQ(AllocationCounter::allocations(), 0);
    EXPECT_EQ(AllocationCounter::frees(), 0);
}

TEST_F(ConcurrentStore, AudioMessageAndHostThreadsShareTheStoreWithoutTearing)
{
    std::atomic<bool> stop{false};
    AudioThread audio(*processor, playHead);
    std::thread audioThread([&] { audio.run(stop); });

    int64_t snapshots = 0;
    int64_t inconsistent = 0;
    int64_t revisionsBackwards = 0;
    std::thread hostThread(
        [&]
        {
            patterntest::Snapshot snapshot;
            int32_t lastRevision = 0;
            for (int32_t tag = 0; !stop.load(); ++tag)
            {
                processor->copyPattern(snapshot.notes, &snapshot.context, &snapshot.meta, &snapshot.source);
                ++snapshots;
                inconsistent += snapshot.meta.revision > 0 && !snapshotIsConsistent(snapshot);
                revisionsBackwards += snapshot.meta.revision < lastRevision;
                lastRevision = snapshot.meta.revision;
                if (tag % 8 == 0)
                    commitSynthetic(*processor, 24 + tag % 70);
            }
        });

    for (int i = 0; i < kMinimumGenerations || audio.blocksRendered.load() < kMinimumBlocks; ++i)
    {
        if (i % 2 == 0)
        {
            setParameter("bars", static_cast<float>(i % 4));
            processor->generateNewPattern();
        }
        else
            commitSynthetic(*processor, 30 + i % 60);
    }
    stop = true;
    hostThread.join();
    audioThread.join();

    EXPECT_GT(snapshots, 0);
    EXPECT_EQ(inconsistent, 0);
    EXPECT_EQ(revisionsBackwards, 0);
    EXPECT_GT(audio.report.blocksWithNotes, 0);
    EXPECT_EQ(audio.report.tornBlocks, 0);
    EXPECT_EQ(audio.report.ledger.unmatchedOffs, 0);
    EXPECT_EQ(audio.report.ledger.stillSounding(), 0);
    EXPECT_EQ(AllocationCounter::allocations(), 0);
    EXPECT_EQ(AllocationCounter::frees(), 0);
}

void ConcurrentStore::runWholeProcessor(bool hostRestoresState)
{
    processor->generateNewPattern();
    juce::MemoryBlock savedState;
    processor->getStateInformation(savedState);

    std::atomic<bool> stop{false};
    AudioThread audio(*processor, playHead);
    std::thread audioThread([&] { audio.run(stop); });

    int64_t inconsistent = 0;
    std::thread hostThread(
        [&]
        {
            patterntest::Snapshot snapshot;
            for (int round = 0; !stop.load(); ++round)
            {
                juce::MemoryBlock blob;
                processor->getStateInformation(blob);
                if (hostRestoresState && round % 4 == 0)
                    processor->setStateInformation(savedState.getData(),
                                                   static_cast<int>(savedState.getSize()));
                processor->copyPattern(snapshot.notes, &snapshot.context, &snapshot.meta, &snapshot.source);
                inconsistent += !snapshotIsConsistent(snapshot);
            }
        });

    for (int i = 0; i < kMinimumGenerations || audio.blocksRendered.load() < kMinimumBlocks; ++i)
    {
        setParameter("key", static_cast<float>(i % 12));
        setParameter("scale", static_cast<float>(i % 9));
        setParameter("baseOctave", static_cast<float>(1 + i % 4));
        setParameter("bars", static_cast<float>(i % 4));
        setParameter("swing", static_cast<float>(i % 5) / 4.0f);
        // Every other change waits for a later re-fit: meanwhile the audio thread moves the notes into the
        // new key and octave itself.
        if (i % 2 == 0)
            processor->syncPatternToContext();
        if (i % 3 == 0)
            processor->generateNewPattern();
    }
    stop = true;
    hostThread.join();
    audioThread.join();

    EXPECT_EQ(inconsistent, 0);
    EXPECT_GT(audio.report.blocksWithNotes, 0);
    EXPECT_EQ(audio.report.ledger.unmatchedOffs, 0);
    EXPECT_EQ(audio.report.ledger.stillSounding(), 0);
    EXPECT_EQ(AllocationCounter::allocations(), 0);
    EXPECT_EQ(AllocationCounter::frees(), 0);
}

// A save or restore on a host thread reads or replaces the parameter state tree while the message thread
// writes its "seed" property and reads the "lock_" properties; run under ThreadSanitizer this shows that
// every tree access is serialised.
TEST_F(ConcurrentStore, GenerationRefitAndStateSaveRunBesideTheAudioThread)
{
    runWholeProcessor(false);
}

TEST_F(ConcurrentStore, GenerationRefitAndStateRestoreRunBesideTheAudioThread)
{
    runWholeProcessor(true);
}
