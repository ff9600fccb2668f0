/*
 * Checks generateNewPattern and smelvePattern. It covers what the first generation commits and
 * records, and how a locked seed chooses its engine. It also covers how locked bars are carried
 * from a source pattern into a new key, scale or octave, while the other bars come out as the
 * engine alone would make them. GenerationTest wraps committing, reading back and regenerating, so
 * each expectation can be compared with a direct smelvePattern call for the same seed.
 */
#include "RendererFixture.h"

#include <tuple>

namespace
{
using Context = TolvaneAudioProcessor::PatternContext;

const Context kDefaultContext{0, 1, 2, 2};

// Compares step, pitch and velocity only, leaving lengths out.
bool sameOnsets(const BasslineGen::Pattern& a, const BasslineGen::Pattern& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].step != b[i].step || a[i].pitch != b[i].pitch || a[i].velocity != b[i].velocity)
            return false;
    return true;
}

// Bar n covers steps 16n to 16n + 15, and notes keep their absolute steps.
BasslineGen::Pattern notesInBar(const BasslineGen::Pattern& notes, int32_t bar)
{
    BasslineGen::Pattern inBar;
    for (const auto& note : notes)
        if (note.step / 16 == bar)
            inBar.push_back(note);
    return inBar;
}

class GenerationTest : public ProcessorTest
{
  protected:
    void commitLive(BasslineGen::Pattern notes, const Context& context, int32_t engine, uint32_t seed,
                    int32_t lastTemplate = -1)
    {
        TolvaneAudioProcessor::PatternMeta meta;
        meta.engine = engine;
        meta.seed = seed;
        meta.lastTemplate = lastTemplate;
        processor->commitPattern(std::move(notes), {}, context, meta);
    }

    void lockSeed(uint32_t seed)
    {
        processor->setParamLocked("seed", true);
        processor->setSeed(seed);
    }

    BasslineGen::Pattern live(TolvaneAudioProcessor::PatternMeta* meta = nullptr, Context* context = nullptr)
    {
        BasslineGen::Pattern notes;
        processor->copyPattern(notes, context, meta);
        return notes;
    }

    BasslineGen::Pattern smelve(uint32_t seed, const BasslineGen::Pattern& source,
                                const Context& sourceContext, const Context& target, int32_t engine,
                                int32_t* templateOut = nullptr,
                                std::array<bool, BasslineGen::kMaxBars>* kept = nullptr)
    {
        int32_t templateValue = -1;
        // templateValue receives the template the engine used; kept, when given, receives which
        // bars were carried over from the source.
        auto notes =
            processor->smelvePattern(seed, source, sourceContext, target, engine, templateValue, kept);
        if (templateOut != nullptr)
            *templateOut = templateValue;
        return notes;
    }

    // Two bars in C Natural Minor, octave 2: root 36, minor third 39 and fifth 43 in bar 1.
    const BasslineGen::Pattern keptBars{makeNote(0, 36, 2.0f), makeNote(4, 39, 2.0f), makeNote(8, 43, 2.0f),
                                        makeNote(20, 38, 2.0f)};
};
} // namespace

TEST_F(GenerationTest, FirstGenerationCommitsItsFirstCandidateWithItsSignature)
{
    processor->generateNewPattern();
    TolvaneAudioProcessor::PatternMeta meta;
    Context context;
    const auto notes = live(&meta, &context);

    EXPECT_EQ(meta.engine, 2);
    // generateNewPattern picks a nonzero seed itself and records it in currentSeed and in the
    // state's seed property. It also marks the pattern dirty.
    EXPECT_NE(meta.seed, 0u);
    EXPECT_EQ(meta.revision, 1);
    EXPECT_EQ(meta.sourceContext, kDefaultContext);
    EXPECT_EQ(context, processor->currentContext());
    EXPECT_EQ(processor->currentSeed.load(), meta.seed);
    EXPECT_EQ(static_cast<juce::int64>(processor->apvts.state.getProperty("seed")),
              static_cast<juce::int64>(meta.seed));
    EXPECT_TRUE(processor->patternDirty.load());

    int32_t signature = -1;
    // Regenerating the committed seed from an empty source must give the same notes and the same
    // template, which is stored as lastTemplate.
    const auto expected = smelve(meta.seed, {}, kDefaultContext, context, 2, &signature);
    EXPECT_TRUE(samePattern(notes, expected));
    EXPECT_EQ(meta.lastTemplate, signature);
    EXPECT_GE(signature, 0);
    EXPECT_FALSE(notes.empty());
}

TEST_F(GenerationTest, LockedSeedZeroStillSearches)
{
    // A locked seed of 0 does not pin the result to 0: a nonzero seed is still chosen.
    lockSeed(0);
    processor->generateNewPattern();
    EXPECT_NE(processor->currentSeed.load(), 0u);
}

TEST_F(GenerationTest, LockedSeedKeepsTheTemplateEngineOnlyForItsOwnPattern)
{
    struct EngineCase
    {
        uint32_t liveSeed;
        int32_t liveEngine;
        int32_t expectedEngine;
    };
    // The live pattern's engine 1 is reused only when its seed equals the locked 1234. Another
    // seed, engine 2, or an unknown engine 7 gives engine 2.
    const EngineCase cases[] = {{1234, 1, 1}, {99, 1, 2}, {1234, 2, 2}, {1234, 7, 2}};
    for (const auto& c : cases)
    {
        // Each case commits a fresh live pattern first, since generation replaces it.
        commitLive({makeNote(0, 36)}, kDefaultContext, c.liveEngine, c.liveSeed);
        lockSeed(1234);
        processor->generateNewPattern();

        TolvaneAudioProcessor::PatternMeta meta;
        const auto notes = live(&meta);
        EXPECT_EQ(meta.engine, c.expectedEngine) << c.liveSeed << "/" << c.liveEngine;
        EXPECT_EQ(meta.seed, 1234u);
        int32_t templateValue = -1;
        EXPECT_TRUE(samePattern(
            notes, smelve(1234, {}, kDefaultContext, kDefaultContext, c.expectedEngine, &templateValue)));
        EXPECT_EQ(meta.lastTemplate, templateValue);
    }
}

TEST_F(GenerationTest, LockedBarsAreCarriedIntoTheNewContext)
{
    struct CarryCase
    {
        const char* name;
        Context target;
        std::vector<int32_t> pitches;
    };
    const CarryCase cases[] = {
        {"same context keeps the notes", kDefaultContext, {36, 39, 43}},
        {"key D moves them up two semitones", {2, 1, 2, 2}, {38, 41, 45}},
        {"major turns the minor third major", {0, 0, 2, 2}, {36, 40, 43}},
        {"octave 3 moves them up an octave", {0, 1, 2, 3}, {48, 51, 55}},
    };
    // Set once: every case locks bar 0 and leaves bar 1 free.
    processor->barLocks[0] = true;
    for (const auto& c : cases)
    {
        std::array<bool, BasslineGen::kMaxBars> kept{};
        // keptBars is two bars of C minor at octave 2. Bar 0's 36, 39 and 43 are moved by degree
        // into each target; key D, for example, adds 2 to each.
        const auto notes = smelve(4321, keptBars, kDefaultContext, c.target, 2, nullptr, &kept);
        std::vector<int32_t> pitches;
        for (const auto& note : notesInBar(notes, 0))
            pitches.push_back(note.pitch);
        EXPECT_EQ(pitches, c.pitches) << c.name;
        EXPECT_TRUE(kept[0]) << c.name;
        EXPECT_FALSE(kept[1]) << c.name;

        // The new bar is the engine's own (lengths aside: the gate of its last note sees the kept bar).
        const auto fresh = smelve(4321, {}, kDefaultContext, c.target, 2);
        EXPECT_TRUE(sameOnsets(notesInBar(notes, 1), notesInBar(fresh, 1))) << c.name;
    }
}

TEST_F(GenerationTest, BarLocksOutsideEitherPatternAreGeneratedAfresh)
{
    const std::tuple<const char*, size_t, Context> cases[] = {
        {"bar 3 was not in the two-bar source", 2, {0, 1, 4, 2}},
        {"bar 2 is beyond a one-bar target", 1, {0, 1, 1, 2}},
    };
    for (const auto& [name, lockedBar, target] : cases)
    {
        // The processor is shared by every case, so earlier locks are cleared first.
        for (auto& flag : processor->barLocks)
            flag = false;
        processor->barLocks[lockedBar] = true;
        std::array<bool, BasslineGen::kMaxBars> kept{};
        // Prefilled with true, so the expectation shows that the call clears entries rather than
        // merely leaving them unset.
        kept.fill(true);
        const auto notes = smelve(777, keptBars, kDefaultContext, target, 2, nullptr, &kept);
        EXPECT_EQ(kept, (std::array<bool, BasslineGen::kMaxBars>{})) << name;
        // The lock is still set for the reference call, yet the results match: a lock on a bar
        // outside the source or target changes nothing.
        EXPECT_TRUE(samePattern(notes, smelve(777, {}, kDefaultContext, target, 2))) << name;
    }
}

TEST_F(GenerationTest, LockedBarWithEmptySourceIsGeneratedAfresh)
{
    processor->barLocks[0] = true;
    std::array<bool, BasslineGen::kMaxBars> kept{};
    const auto notes = smelve(555, {}, kDefaultContext, kDefaultContext, 2, nullptr, &kept);
    EXPECT_FALSE(kept[0]);
    // Cleared before the reference call, so the result must equal a generation with no locks at
    // all.
    processor->barLocks[0] = false;
    EXPECT_TRUE(samePattern(notes, smelve(555, {}, kDefaultContext, kDefaultContext, 2)));
}

TEST_F(GenerationTest, GenerationKeepsLockedBarsOfTheLivePattern)
{
    // The live pattern, seed 42, supplies the locked first bar, which must come through note for
    // note.
    commitLive(keptBars, kDefaultContext, 2, 42);
    processor->barLocks[0] = true;
    processor->generateNewPattern();
    const auto notes = live();
    EXPECT_TRUE(samePattern(notesInBar(notes, 0), notesInBar(keptBars, 0)));
}
