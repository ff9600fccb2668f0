/*
 * Checks how the processor refits its committed pattern when the key, scale, octave or bars
 * parameters change. A seeded pattern is moved in place and keeps its engine and seed. An unseeded
 * one is rebuilt each time from a stored source pattern and its source context. The fixture sets
 * the parameters through askFor and calls syncPatternToContext. Later tests let the processor's
 * timer do the refit, and race refits against state restores on another thread, where a base
 * revision rejects stale refits.
 */
#include "PatternTestHelpers.h"

#include <functional>
#include <thread>

using namespace patterntest;

namespace
{
const Context kCMinor2Bars{0, 1, 2, 2};

class ContextRefit : public ProcessorTest
{
  protected:
    // A style-engine pattern remade from its seed, as a generation would leave it.
    void commitSeededPattern(uint32_t seed, const Context& context)
    {
        // smelvePattern writes the template it used here, and the commit records it as the
        // pattern's last template.
        int32_t templateUsed = -1;
        auto notes = processor->smelvePattern(seed, {}, context, context, 2, templateUsed, nullptr);
        processor->commitPattern(std::move(notes), {}, context, meta(2, seed, templateUsed));
    }

    // The key, scale, octave and bars parameters set to a context.
    void askFor(const Context& context)
    {
        setParameter("key", static_cast<float>(context.key));
        setParameter("scale", static_cast<float>(context.scale));
        setParameter("baseOctave", static_cast<float>(context.octave));
        // The bars parameter is a choice index: 1, 2 and 4 bars are choices 0 to 2, and any other
        // count is taken as choice 3.
        const float barsChoice = context.bars == 1   ? 0.0f
                                 : context.bars == 2 ? 1.0f
                                 : context.bars == 4 ? 2.0f
                                                     : 3.0f;
        setParameter("bars", barsChoice);
    }

    Snapshot refitTo(const Context& context)
    {
        askFor(context);
        processor->syncPatternToContext();
        return snapshotOf(*processor);
    }
};

Pattern shifted(const Pattern& notes, int32_t stepOffset)
{
    Pattern result = notes;
    for (auto& n : result)
        n.step += stepOffset;
    return result;
}

Pattern concatenated(std::initializer_list<Pattern> parts)
{
    Pattern result;
    for (const auto& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}
} // namespace

TEST_F(ContextRefit, WithoutAPatternAContextChangeDoesNothing)
{
    askFor({5, 1, 2, 2});
    processor->syncPatternToContext();
    const Snapshot after = snapshotOf(*processor);
    // Revision 0 means nothing was committed, and the context remains two bars of C minor at
    // octave 2.
    EXPECT_EQ(after.meta.revision, 0);
    EXPECT_EQ(after.context, kCMinor2Bars);
    EXPECT_FALSE(processor->patternDirty.load());
}

TEST_F(ContextRefit, SeededPatternMovesWithTheKeyAndKeepsItsProvenance)
{
    commitSeededPattern(1234567, kCMinor2Bars);
    const Snapshot before = snapshotOf(*processor);
    ASSERT_FALSE(before.notes.empty());
    processor->patternDirty = false;

    const Snapshot after = refitTo({2, 1, 2, 2});
    Pattern expected = before.notes;
    for (auto& n : expected)
        n.pitch = n.pitch + 2 > 96 ? n.pitch + 2 - 12 : n.pitch + 2;
    EXPECT_EQ(describe(after.notes), describe(expected));
    EXPECT_EQ(after.context, (Context{2, 1, 2, 2}));
    EXPECT_EQ(after.meta.engine, 2);
    EXPECT_EQ(after.meta.seed, 1234567u);
    // A seeded pattern keeps no source: it is moved as it stands, with its seed and engine intact.
    EXPECT_TRUE(after.source.empty());
    EXPECT_EQ(after.meta.revision, before.meta.revision + 1);
    EXPECT_TRUE(processor->patternDirty.exchange(false));

    processor->syncPatternToContext(); // nothing left to do
    EXPECT_EQ(snapshotOf(*processor).meta.revision, after.meta.revision);
    EXPECT_FALSE(processor->patternDirty.load());
}

TEST_F(ContextRefit, KeyChangedAndChangedBackBetweenTicksCausesNoRefit)
{
    commitSeededPattern(99, kCMinor2Bars);
    const int32_t revision = snapshotOf(*processor).meta.revision;
    // Only the parameter values at sync time count, so a change undone before the sync leaves the
    // revision alone.
    askFor({7, 1, 2, 2});
    askFor(kCMinor2Bars);
    processor->syncPatternToContext();
    EXPECT_EQ(snapshotOf(*processor).meta.revision, revision);
}

TEST_F(ContextRefit, SeededPatternWithoutNotesIsNotRefitted)
{
    // Revision 1 is the commit itself. With no notes there is nothing to move, so neither the
    // context nor the revision changes.
    processor->commitPattern({}, {}, kCMinor2Bars, meta(2, 5, 0));
    const Snapshot after = refitTo({4, 1, 2, 2});
    EXPECT_EQ(after.context, kCMinor2Bars);
    EXPECT_EQ(after.meta.revision, 1);
}

TEST_F(ContextRefit, UnseededBarsCycleFromTheSource)
{
    const Pattern bar1{note(0, 36), note(6, 39, 0.5f, 2.0f)};
    const Pattern bar2{note(16, 43), note(28, 46, 0.7f, 1.0f, true)};
    // Seed 0 marks the pattern unseeded, so refits take their bars from a stored source.
    processor->commitPattern(concatenated({bar1, bar2}), {}, kCMinor2Bars, meta(2, 0, -1));
    const Pattern source = snapshotOf(*processor).notes;

    Snapshot after = refitTo({0, 1, 8, 2});
    Pattern expected;
    // Target bar b takes source bar b % 2, shifted by 16 × b steps. For example, target bar 5
    // takes the second source bar, moved from steps 16 to 31 up to steps 80 to 95.
    for (int32_t bar = 0; bar < 8; ++bar)
        for (const auto& n : source)
            if (n.step / 16 == bar % 2)
                expected.push_back({16 * bar + n.step % 16, n.pitch, n.velocity, n.length, n.slide});
    BasslineGen::finalisePattern(expected, 8);
    EXPECT_EQ(describe(after.notes), describe(expected));
    EXPECT_EQ(describe(after.source), describe(source)); // the first re-fit keeps the pattern as its source
    EXPECT_EQ(after.meta.sourceContext, kCMinor2Bars);

    after = refitTo({0, 1, 1, 2});
    Pattern firstBar = bar1;
    BasslineGen::finalisePattern(firstBar, 1);
    EXPECT_EQ(describe(after.notes), describe(firstBar));

    // Growing again reads the stored source, so the second bar returns instead of the lone first
    // bar repeating.
    after = refitTo({0, 1, 4, 2});
    Pattern fourBars = concatenated({bar1, bar2, shifted(bar1, 32), shifted(bar2, 32)});
    BasslineGen::finalisePattern(fourBars, 4);
    EXPECT_EQ(describe(after.notes), describe(fourBars)) << "from the source, not from the one-bar pattern";
}

TEST_F(ContextRefit, UnseededOneBarRepeatsAndComesBack)
{
    const Pattern bar{note(0, 36), note(4, 41, 0.6f, 3.0f)};
    processor->commitPattern(bar, {}, {0, 1, 1, 2}, meta(1, 0, -1));
    Snapshot after = refitTo({0, 1, 4, 2});
    EXPECT_EQ(describe(after.notes),
              describe(concatenated({bar, shifted(bar, 16), shifted(bar, 32), shifted(bar, 48)})));
    after = refitTo({0, 1, 1, 2});
    EXPECT_EQ(describe(after.notes), describe(bar));
    EXPECT_EQ(after.meta.engine, 1);
    EXPECT_EQ(after.meta.seed, 0u);
}

TEST_F(ContextRefit, UnseededBarsOnlyChangeKeepsEveryPitch)
{
    const Pattern bar{note(0, 37), note(8, 42)}; // neither C# nor F# is in C Natural Minor
    processor->commitPattern(bar, {}, {0, 1, 1, 2}, meta(2, 0, -1));
    const Snapshot after = refitTo({0, 1, 2, 2});
    // With key and scale unchanged, the out-of-scale C# and F# are copied rather than moved by
    // degree.
    EXPECT_EQ(describe(after.notes), describe(concatenated({bar, shifted(bar, 16)})));
}

TEST_F(ContextRefit, UnseededScaleRoundTripGivesTheSourceBack)
{
    const Context cMajor{0, 0, 1, 2};
    const Pattern bar{note(0, 36), note(2, 38),  note(4, 40), note(6, 41),
                      note(8, 43), note(10, 45), note(12, 47)};
    processor->commitPattern(bar, {}, cMajor, meta(2, 0, -1));

    const Snapshot pentatonic = refitTo({0, 8, 1, 2});
    EXPECT_NE(describe(pentatonic.notes), describe(bar));
    EXPECT_EQ(pentatonic.notes[1].pitch, 39); // D, 2 semitones, moves to the nearest pentatonic interval 3

    // Each refit remaps from the stored C major source, not from the last result, so the
    // pentatonic detour is undone exactly.
    const Snapshot back = refitTo(cMajor);
    EXPECT_EQ(describe(back.notes), describe(bar));
}

TEST_F(ContextRefit, TimerPerformsTheRefit)
{
    processor->commitPattern({note(0, 36)}, {}, kCMinor2Bars, meta(2, 0, -1));
    const Context wanted{3, 1, 2, 2};
    // Nothing here calls syncPatternToContext; the processor's own timer must notice the change
    // while the message loop runs.
    askFor(wanted);
    // The loop runs until the re-fit lands, however loaded the machine; the deadline only ends a loop
    // whose timer never fires.
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 20000;
    // Re-arms itself every 10 ms on the message thread until the context matches or the deadline
    // passes. It then stops the dispatch loop so the test can continue.
    std::function<void()> poll = [&]
    {
        if (snapshotOf(*processor).context == wanted || juce::Time::getMillisecondCounter() > deadline)
            juce::MessageManager::getInstance()->stopDispatchLoop();
        else
            juce::Timer::callAfterDelay(10, poll);
    };
    juce::Timer::callAfterDelay(10, poll);
    juce::MessageManager::getInstance()->runDispatchLoop();
    EXPECT_EQ(snapshotOf(*processor).context, wanted);
}

TEST_F(ContextRefit, RestoreOnAnotherThreadWinsOverARefitComputedBeforeIt)
{
    processor->commitPattern({note(0, 36), note(8, 43)}, {}, kCMinor2Bars, meta(2, 0, -1));

    // A separate processor supplies the state to restore: one note at step 4, with template 9.
    TolvaneAudioProcessor other;
    other.commitPattern({note(4, 50)}, {}, {0, 1, 2, 2}, meta(2, 0, 9));
    const auto otherBlob = saveState(other);

    askFor({5, 1, 2, 2});
    // The refit is computed here but not committed, and it carries the revision it was based on.
    auto refit = processor->prepareRefit();
    ASSERT_TRUE(refit.has_value());

    std::thread restorer(
        [&] { processor->setStateInformation(otherBlob.getData(), static_cast<int>(otherBlob.getSize())); });
    restorer.join();

    // The restore changed the pattern after baseRevision was taken, so the commit is refused and
    // returns false, leaving the restored pattern in place.
    EXPECT_FALSE(processor->commitPattern(std::move(refit->notes), std::move(refit->source), refit->context,
                                          refit->meta, refit->baseRevision));
    const Snapshot after = snapshotOf(*processor);
    EXPECT_EQ(describe(after.notes), describe({note(4, 50, 0.8f, 1.0f)}));
    EXPECT_EQ(after.meta.lastTemplate, 9);
}

TEST_F(ContextRefit, RestoresRacingRefitsLeaveAConsistentPattern)
{
    // Two saved states whose pattern contexts differ from their parameters, so each restore is followed
    // by a re-fit; the restoring thread runs while this one keeps re-fitting.
    std::vector<juce::MemoryBlock> blobs;
    for (int32_t key : {4, 9})
    {
        TolvaneAudioProcessor saved;
        // The key parameter takes a normalised value, key / 11. The saved parameter therefore asks
        // for key 4 or 9 while the pattern stays in C minor.
        saved.apvts.getParameter("key")->setValueNotifyingHost(static_cast<float>(key) / 11.0f);
        saved.commitPattern({note(0, 36 + key), note(8, 40 + key)}, {}, kCMinor2Bars, meta(2, 0, key));
        blobs.push_back(saveState(saved));
    }

    std::atomic<bool> done{false};
    std::thread restorer(
        [&]
        {
            for (int i = 0; i < 400; ++i)
            {
                // Alternates the two states; the last restore, i = 399, is the key 9 one.
                const auto& blob = blobs[static_cast<size_t>(i % 2)];
                processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
            }
            done = true;
        });
    // Keeps refitting on this thread for as long as restores run, so refits and restores
    // interleave.
    while (!done)
        processor->syncPatternToContext();
    restorer.join();
    processor->syncPatternToContext();

    // The last restore had key 9: its C minor notes re-fitted to A minor, and nothing else mixed in.
    const Snapshot after = snapshotOf(*processor);
    EXPECT_EQ(after.context, (Context{9, 1, 2, 2}));
    EXPECT_EQ(after.meta.lastTemplate, 9);
    // The source is the restored notes, 45 and 49. In C minor, 45 reads as degree 5 at 44, and 49
    // as the root an octave up at 48. In A minor those degrees fall at 45 + 8 = 53 and 45 + 12 =
    // 57.
    EXPECT_EQ(describe(after.source), describe({note(0, 45), note(8, 49)}));
    EXPECT_EQ(describe(after.notes), describe({note(0, 53), note(8, 57)}));
}
