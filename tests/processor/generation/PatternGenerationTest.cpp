#include "RemapNote.h"
#include "RendererFixture.h"
#include "SeedSearch.h"
#include "StyleConversion.h"

#include <deque>

namespace
{
using Context = TolvaneAudioProcessor::PatternContext;

const Context kDefaultContext{0, 1, 2, 2};

bool sameOnsets(const BasslineGen::Pattern& a, const BasslineGen::Pattern& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].step != b[i].step || a[i].pitch != b[i].pitch || a[i].velocity != b[i].velocity)
            return false;
    return true;
}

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

struct ScriptedSearch
{
    std::deque<uint32_t> draws;
    std::vector<int32_t> scores;
    std::vector<uint32_t> evaluated;

    SeedSearchResult run()
    {
        return searchSeeds(
            [this]
            {
                const uint32_t value = draws.front();
                draws.pop_front();
                return value;
            },
            [this](uint32_t seed)
            {
                SeedCandidate candidate;
                candidate.seed = seed;
                candidate.score = scores[evaluated.size()];
                candidate.templateValue = static_cast<int32_t>(evaluated.size());
                evaluated.push_back(seed);
                return candidate;
            });
    }
};

std::deque<uint32_t> countingDraws(size_t count)
{
    std::deque<uint32_t> draws;
    for (uint32_t i = 1; i <= count; ++i)
        draws.push_back(i);
    return draws;
}
} // namespace

TEST(SeedSearch, StopsByTheScoringRules)
{
    struct SearchCase
    {
        const char* name;
        std::vector<int32_t> scores;
        int32_t attempts;
        uint32_t bestSeed;
        int32_t bestScore;
    };
    const std::vector<SearchCase> cases = {
        {"first candidate scoring 3 ends the search", std::vector<int32_t>(32, 3), 1, 1, 3},
        {"a 3 after worse candidates wins", {0, 1, 3, 3}, 3, 3, 3},
        {"sixteen ties of 2 end after the 16th, first kept", std::vector<int32_t>(32, 2), 16, 1, 2},
        {"a late 2 still stops at 16", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}, 17, 17, 2},
        {"every seam blocked runs all 32, first best kept",
         {0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         32,
         2,
         1},
    };
    for (const auto& c : cases)
    {
        ScriptedSearch search{countingDraws(32), c.scores, {}};
        search.scores.resize(32, 0);
        const auto result = search.run();
        EXPECT_EQ(result.attempts, c.attempts) << c.name;
        EXPECT_EQ(result.best.seed, c.bestSeed) << c.name;
        EXPECT_EQ(result.best.score, c.bestScore) << c.name;
        EXPECT_EQ(result.best.templateValue, static_cast<int32_t>(c.bestSeed) - 1) << c.name;
    }
}

TEST(SeedSearch, ZeroDrawsAreSkippedAndNotCounted)
{
    ScriptedSearch search{{0, 0, 5, 0, 6}, {2, 3}, {}};
    const auto result = search.run();
    EXPECT_EQ(search.evaluated, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(result.attempts, 2);
    EXPECT_EQ(result.best.seed, 6u);
}

TEST(SeedSearch, ScoreRewardsOpenSeamsAndANewSignature)
{
    struct ScoreCase
    {
        int32_t engine;
        bool blocked;
        int32_t templateValue;
        int32_t score;
    };
    const ScoreCase cases[] = {{2, false, 5, 3}, {2, false, 4, 2}, {2, true, 5, 1},
                               {2, true, 4, 0},  {1, true, 5, 3},  {1, true, 4, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(candidateScore(c.engine, c.blocked, c.templateValue, 4), c.score)
            << c.engine << " " << c.blocked << " " << c.templateValue;
}

TEST(SeedSearch, OnlySeamsBetweenKeptAndNewBarsAreTested)
{
    // Whatever the notes, no kept bar (or only kept bars) means no seam to test.
    const BasslineGen::Pattern notes{makeNote(0, 36), makeNote(6, 39), makeNote(12, 43), makeNote(18, 36)};
    EXPECT_FALSE(keptSeamBlocked(notes, kDefaultContext, {}));
    std::array<bool, BasslineGen::kMaxBars> allKept{};
    allKept.fill(true);
    EXPECT_FALSE(keptSeamBlocked(notes, kDefaultContext, allKept));
}

TEST_F(GenerationTest, FirstGenerationCommitsItsFirstCandidateWithItsSignature)
{
    processor->generateNewPattern();
    TolvaneAudioProcessor::PatternMeta meta;
    Context context;
    const auto notes = live(&meta, &context);

    EXPECT_EQ(meta.engine, 2);
    EXPECT_NE(meta.seed, 0u);
    EXPECT_EQ(meta.revision, 1);
    EXPECT_EQ(meta.sourceContext, kDefaultContext);
    EXPECT_EQ(context, processor->currentContext());
    EXPECT_EQ(processor->currentSeed.load(), meta.seed);
    EXPECT_EQ(static_cast<juce::int64>(processor->apvts.state.getProperty("seed")),
              static_cast<juce::int64>(meta.seed));
    EXPECT_TRUE(processor->patternDirty.load());

    int32_t signature = -1;
    const auto expected = smelve(meta.seed, {}, kDefaultContext, context, 2, &signature);
    EXPECT_TRUE(samePattern(notes, expected));
    EXPECT_EQ(meta.lastTemplate, signature);
    EXPECT_GE(signature, 0);
    EXPECT_FALSE(notes.empty());
}

TEST_F(GenerationTest, LockedSeedZeroStillSearches)
{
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
    const EngineCase cases[] = {{1234, 1, 1}, {99, 1, 2}, {1234, 2, 2}, {1234, 7, 2}};
    for (const auto& c : cases)
    {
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
    processor->barLocks[0] = true;
    for (const auto& c : cases)
    {
        std::array<bool, BasslineGen::kMaxBars> kept{};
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
    struct LockCase
    {
        const char* name;
        int lockedBar;
        Context target;
    };
    const LockCase cases[] = {
        {"bar 3 was not in the two-bar source", 2, {0, 1, 4, 2}},
        {"bar 2 is beyond a one-bar target", 1, {0, 1, 1, 2}},
    };
    for (const auto& c : cases)
    {
        for (auto& flag : processor->barLocks)
            flag = false;
        processor->barLocks[static_cast<size_t>(c.lockedBar)] = true;
        std::array<bool, BasslineGen::kMaxBars> kept{};
        kept.fill(true);
        const auto notes = smelve(777, keptBars, kDefaultContext, c.target, 2, nullptr, &kept);
        EXPECT_EQ(kept, (std::array<bool, BasslineGen::kMaxBars>{})) << c.name;
        EXPECT_TRUE(samePattern(notes, smelve(777, {}, kDefaultContext, c.target, 2))) << c.name;
    }
}

TEST_F(GenerationTest, LockedBarWithEmptySourceIsGeneratedAfresh)
{
    processor->barLocks[0] = true;
    std::array<bool, BasslineGen::kMaxBars> kept{};
    const auto notes = smelve(555, {}, kDefaultContext, kDefaultContext, 2, nullptr, &kept);
    EXPECT_FALSE(kept[0]);
    processor->barLocks[0] = false;
    EXPECT_TRUE(samePattern(notes, smelve(555, {}, kDefaultContext, kDefaultContext, 2)));
}

TEST_F(GenerationTest, GenerationKeepsLockedBarsOfTheLivePattern)
{
    commitLive(keptBars, kDefaultContext, 2, 42);
    processor->barLocks[0] = true;
    processor->generateNewPattern();
    const auto notes = live();
    EXPECT_TRUE(samePattern(notesInBar(notes, 0), notesInBar(keptBars, 0)));
}

TEST(RemapNote, MovesByScaleDegree)
{
    struct RemapCase
    {
        int32_t pitch, sourceKey, sourceScale, sourceOctave, targetKey, targetScale, targetOctave, expected;
    };
    const RemapCase cases[] = {
        {60, 0, 1, 2, 0, 1, 2, 60},  {61, 0, 0, 2, 0, 0, 2, 60},  {39, 0, 1, 2, 0, 8, 2, 39},
        {38, 0, 1, 2, 0, 8, 2, 39},  {100, 0, 1, 2, 0, 1, 2, 87}, {36, 0, 1, 2, 2, 1, 2, 38},
        {39, 0, 1, 2, 0, 0, 2, 40},  {35, 0, 1, 2, 0, 0, 2, 35},  {24, 0, 1, 2, 0, 1, 1, 24},
        {44, 0, 8, 2, 0, 1, 2, 43},  {46, 0, 8, 2, 0, 0, 2, 45},  {40, 0, 1, 2, 0, 1, -9, 27},
        {47, 0, 1, 2, 0, 1, 20, 94}, {50, 0, 1, 2, 0, 42, 2, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remapNote(c.pitch, c.sourceKey, c.sourceScale, c.sourceOctave, c.targetKey, c.targetScale,
                            c.targetOctave),
                  c.expected)
            << c.pitch << " " << c.sourceScale << "->" << c.targetScale << " octave " << c.targetOctave;
}

TEST(StyleConversion, DegreesBecomePitchesThroughTheScaleTable)
{
    struct DegreeCase
    {
        int32_t degree, key, scale, octave, pitch;
    };
    const DegreeCase cases[] = {
        {9, 0, 1, 2, 51},   {-1, 0, 1, 2, 34}, {0, 0, 1, 2, 36}, {7, 5, 0, 1, 41},  {-7, 0, 1, 2, 24},
        {14, 11, 0, 4, 95}, {2, 0, 8, 2, 39},  {3, 0, 8, 2, 41}, {2, 0, 42, 2, 39}, {-8, 0, 1, 0, 34},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pitchFromDegree(c.degree, c.key, c.scale, c.octave), c.pitch)
            << c.degree << " in " << c.scale;
}

TEST(StyleConversion, PitchesReadBackAsTheDegreeAtOrBelow)
{
    struct PitchCase
    {
        int32_t pitch, key, scale, octave, degree;
    };
    const PitchCase cases[] = {{36, 0, 1, 2, 0}, {51, 0, 1, 2, 9}, {34, 0, 1, 2, -1}, {37, 0, 1, 2, 0},
                               {40, 0, 1, 2, 2}, {41, 0, 8, 2, 3}, {39, 0, 8, 2, 2},  {23, 0, 1, 2, -8}};
    for (const auto& c : cases)
        EXPECT_EQ(degreeFromPitch(c.pitch, c.key, c.scale, c.octave), c.degree)
            << c.pitch << " in " << c.scale;
}

TEST(StyleConversion, KnobsRoundHalfUp)
{
    EXPECT_EQ(knobPercent(0.15f), 15);
    EXPECT_EQ(knobPercent(0.125f), 13);
    EXPECT_EQ(knobPercent(0.0f), 0);
    EXPECT_EQ(knobPercent(1.0f), 100);
    EXPECT_EQ(knobPercent(0.29f), 29);

    BasslineGen::GeneratorParams params;
    params.density = 0.45f;
    params.syncopation = 0.65f;
    const auto knobs = knobsFrom(params);
    EXPECT_EQ(knobs.density, 45);
    EXPECT_EQ(knobs.syncopation, 65);
    EXPECT_EQ(knobs.randomness, 40);
    EXPECT_EQ(knobs.velocityRange, 40);
    EXPECT_EQ(knobs.noteLength, 50);
    EXPECT_EQ(knobs.octaveSpread, 30);
    EXPECT_EQ(knobs.restProb, 15);
    EXPECT_EQ(knobs.slideProb, 10);
}
