/*
 * Runs generateOffline end to end and checks both the notes it returns and the templateUsed it
 * writes back into the GeneratorParams. The tests cover repeatability for one record, sorted and
 * in-range output, how randomness widens the reachable template slots, and ghost notes from high
 * density. They also cover the bar kind sequence from barKind and the velocity shape each kind
 * gives, approach notes, syncopation, and the fallbacks for unknown genres and for zero or
 * negative bar counts. The helpers compare patterns bit for bit and split a bar's notes into those
 * on stored hits and those added.
 */
#include "templates/TemplateEngine.h"

#include "templates/BarRendering.h"
#include "templates/TemplateLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace BasslineGen
{
namespace
{

// Tests that leave key and octave at their defaults compare pitches against this value.
constexpr int32_t kRoot = 36; // key 0, octave 2

// Slot 0 played straight: no template choice, syncopation, density effects or rests.
GeneratorParams straightParams(Genre genre, int32_t bars, uint32_t seed)
{
    // Density 0.5 stays below 0.8, where the ghost test sees empty steps begin to fill.
    GeneratorParams params;
    params.genre = genre;
    params.bars = bars;
    params.seed = seed;
    params.randomness = 0.0f;
    params.syncopation = 0.0f;
    params.density = 0.5f;
    params.restProb = 0.0f;
    return params;
}

// These are the absolute steps of every stored hit, ghosts included, shifted into the given bar;
// they serve as the expected note steps when nothing is moved or added.
std::vector<int32_t> hitSteps(const PatternTemplate& figure, int32_t bar)
{
    std::vector<int32_t> steps;
    for (size_t step = 0; step < kStepsPerBar; ++step)
        if (figure.hits[step] != kNoHit)
            steps.push_back(kStepsPerBar * bar + static_cast<int32_t>(step));
    return steps;
}

// Bar membership comes from integer division of the step by kStepsPerBar; the notes keep pattern
// order.
Pattern notesInBar(const Pattern& pattern, int32_t bar)
{
    Pattern notes;
    std::copy_if(pattern.begin(), pattern.end(), std::back_inserter(notes),
                 [bar](const BassNote& note) { return note.step / kStepsPerBar == bar; });
    return notes;
}

std::vector<int32_t> stepsOf(const Pattern& pattern)
{
    std::vector<int32_t> steps;
    for (const BassNote& note : pattern)
        steps.push_back(note.step);
    return steps;
}

// Floats are compared by their bytes, so repeatability must hold to the bit: identical NaNs count
// as equal, while 0.0 and -0.0 count as different.
bool sameBits(const BassNote& a, const BassNote& b)
{
    return a.step == b.step && a.pitch == b.pitch && a.slide == b.slide &&
           std::memcmp(&a.velocity, &b.velocity, sizeof(float)) == 0 &&
           std::memcmp(&a.length, &b.length, sizeof(float)) == 0;
}

bool samePattern(const Pattern& a, const Pattern& b)
{
    // Sizes are checked first because std::equal with three iterators reads only as many elements
    // of b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameBits);
}

TEST(TemplateEngine, SameRecordGivesTheSamePatternAndAFinalisedOne)
{
    // Each combination gets a new seed, and the multiplication below wraps modulo 2^32 in
    // uint32_t.
    uint32_t seed = 1;
    for (int genre = 0; genre < kNumGenres; ++genre)
        for (const int32_t bars : BasslineGen::kBarCounts)
            for (const ScaleType scale : {NaturalMinor, MinorPentatonic, PhrygianDominant})
            {
                GeneratorParams params;
                params.genre = static_cast<Genre>(genre);
                params.bars = bars;
                params.scale = scale;
                params.key = genre + 3;
                params.octave = 1 + bars % 4;
                params.randomness = 0.15f * static_cast<float>(bars);
                params.density = 0.1f * static_cast<float>(genre + 2);
                params.syncopation = 0.9f;
                params.octaveSpread = 0.8f;
                params.slideProb = 0.4f;
                params.seed = seed++ * 2654435761u;

                // Because generateOffline writes templateUsed into the record it is given, a
                // separate copy lets both runs start from the same record and compare their chosen
                // templates.
                GeneratorParams again = params;
                const Pattern first = generateOffline(params);
                const Pattern second = generateOffline(again);
                ASSERT_TRUE(samePattern(first, second)) << "genre " << genre << " bars " << bars;
                EXPECT_EQ(params.templateUsed, again.templateUsed);

                // A finalised pattern has strictly increasing steps, so it has no duplicates, and
                // every step lies inside the bars and every pitch inside the pitch range.
                for (size_t i = 0; i < first.size(); ++i)
                {
                    EXPECT_TRUE(i == 0 || first[i].step > first[i - 1].step);
                    EXPECT_LT(first[i].step, kStepsPerBar * bars);
                    EXPECT_TRUE(first[i].pitch >= kMinPitch && first[i].pitch <= kMaxPitch);
                }
            }
}

TEST(TemplateEngine, DifferentSeedsGiveDifferentPatterns)
{
    GeneratorParams a;
    GeneratorParams b;
    a.seed = 1;
    b.seed = 2;
    EXPECT_FALSE(samePattern(generateOffline(a), generateOffline(b)));
}

TEST(TemplateEngine, NoRandomnessPlaysSlotZeroOneNotePerHit)
{
    for (int genre = 0; genre < kNumGenres; ++genre)
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            GeneratorParams params = straightParams(static_cast<Genre>(genre), 1, seed);
            const Pattern pattern = generateOffline(params);
            // With randomness 0 the slot is 0 every time, and each stored hit, ghost or not,
            // yields exactly one note on its own step.
            EXPECT_EQ(params.templateUsed, 0);
            EXPECT_EQ(stepsOf(pattern), hitSteps(templatePool(params.genre)[0], 0)) << "genre " << genre;
        }
}

TEST(TemplateEngine, RandomnessOpensThePoolFromTheFront)
{
    struct Case
    {
        Genre genre;
        float randomness;
        size_t reachable;
    };
    // Reachable slots are the rounded value of (pool size - 1) * randomness, plus slot 0; for
    // DeepHouse's 15 slots at 0.4 that is round(5.6) + 1 = 7.
    const Case cases[] = {
        {DeepHouse, 0.4f, 7},        // 14 * 0.4 = 5.6 rounds to 6
        {MelodicProgHouse, 0.5f, 7}, // 11 * 0.5 = 5.5 rounds away from zero
        {Techno, 1.0f, 15},
        {UKGarage2Step, 1.0f, 12},
    };
    for (const Case& c : cases)
    {
        std::set<int32_t> used;
        // Enough seeds are tried for every reachable slot to appear, so the set must be exactly 0
        // to reachable - 1.
        for (uint32_t seed = 1; seed <= 1500; ++seed)
        {
            GeneratorParams params;
            params.genre = c.genre;
            params.randomness = c.randomness;
            params.seed = seed;
            generateOffline(params);
            used.insert(params.templateUsed);
        }
        EXPECT_EQ(used.size(), c.reachable) << "genre " << c.genre;
        EXPECT_EQ(*used.begin(), 0);
        EXPECT_EQ(*used.rbegin(), static_cast<int32_t>(c.reachable) - 1);
    }
}

TEST(TemplateEngine, HighDensityTurnsEmptyStepsIntoGhosts)
{
    // This is DeepHouse slot 0, the template that straightParams plays.
    const PatternTemplate& figure = dh_classicOffbeat;
    const std::vector<int32_t> hits = hitSteps(figure, 0);
    const int emptySteps = kStepsPerBar - static_cast<int>(hits.size());
    const int seeds = 3000;

    for (const float density : {0.75f, 0.8f})
    {
        int ghosts = 0;
        for (uint32_t seed = 1; seed <= static_cast<uint32_t>(seeds); ++seed)
        {
            GeneratorParams params = straightParams(DeepHouse, 1, seed);
            params.density = density;
            for (const BassNote& note : generateOffline(params))
            {
                if (std::find(hits.begin(), hits.end(), note.step) != hits.end())
                    continue;
                ++ghosts;
                // Ghost notes stay quiet and never slide.
                EXPECT_LE(note.velocity, 0.4f);
                EXPECT_FALSE(note.slide);
            }
        }
        // The rate is ghosts per empty step per seed: about 6% at density 0.8 and none at 0.75,
        // with a tolerance of 0.012.
        const double rate = static_cast<double>(ghosts) / (emptySteps * seeds);
        EXPECT_NEAR(rate, density > 0.75f ? 0.06 : 0.0, 0.012) << "density " << density;
    }
}

TEST(TemplateEngine, BarKindsFollowThePatternLength)
{
    using K = BarKind;
    struct Case
    {
        int32_t bars;
        std::vector<BarKind> kinds;
    };
    // The kinds follow a four-bar cell of Plain, Plain, Variation, Fill, and bar 6 of eight
    // becomes BuildUp; three bars end on Variation, and for sixteen bars only the first nine are
    // checked.
    const Case cases[] = {
        {1, {K::Plain}},
        {2, {K::Plain, K::Variation}},
        {4, {K::Plain, K::Plain, K::Variation, K::Fill}},
        {8, {K::Plain, K::Plain, K::Variation, K::Fill, K::Plain, K::Plain, K::BuildUp, K::Fill}},
        {3, {K::Plain, K::Plain, K::Variation}},
        {16, {K::Plain, K::Plain, K::Variation, K::Fill, K::Plain, K::Plain, K::BuildUp, K::Fill, K::Plain}},
    };
    for (const Case& c : cases)
        for (size_t bar = 0; bar < c.kinds.size(); ++bar)
            EXPECT_EQ(barKind(c.bars, static_cast<int32_t>(bar)), c.kinds[bar])
                << c.bars << " bars, bar " << bar;
}

// With no velocity spread every note of dh_classicOffbeat keeps its stored 0.79, so each bar kind leaves
// its own velocity fingerprint.
TEST(TemplateEngine, EachBarKindShapesItsBar)
{
    constexpr float stored = 0.79f;
    for (const int32_t bars : BasslineGen::kBarCounts)
    {
        // This holds the largest number of added notes seen in each fill bar across seeds, and it
        // is checked afterwards for bars 3 and 7.
        size_t mostFillNotes[8] = {};
        for (uint32_t seed = 1; seed <= 60; ++seed)
        {
            GeneratorParams params = straightParams(DeepHouse, bars, seed);
            params.velocityRange = 0.0f;
            params.octaveSpread = 0.0f; // keeps random pitches below root + 12, where velocity is unscaled
            const Pattern pattern = generateOffline(params);

            for (int32_t bar = 0; bar < bars; ++bar)
            {
                const std::vector<int32_t> hits = hitSteps(dh_classicOffbeat, bar);
                Pattern onHits;
                Pattern added;
                for (const BassNote& note : notesInBar(pattern, bar))
                    (std::find(hits.begin(), hits.end(), note.step) != hits.end() ? onHits : added)
                        .push_back(note);
                // With syncopation and rests off, bar kinds reshape or add notes but keep every
                // stored hit.
                ASSERT_EQ(onHits.size(), hits.size());

                const BarKind kind = barKind(bars, bar);
                if (kind == BarKind::Fill)
                {
                    // Fill bars raise hit velocities by 6%, and the last bar of an eight-bar
                    // pattern raises them by 9.6%, for example 0.79 * 1.096.
                    const float boost = bars == 8 && bar == 7 ? 1.096f : 1.06f;
                    for (const BassNote& note : onHits)
                        EXPECT_EQ(note.velocity, stored * boost);
                    for (const BassNote& note : added)
                        EXPECT_TRUE(note.velocity >= 0.3f && note.velocity <= 0.45f);
                    // Added fill notes are soft, between 0.3 and 0.45, with at most two per fill
                    // bar and at most four in bar 7.
                    EXPECT_LE(added.size(), bar == 7 ? 4u : 2u);
                    mostFillNotes[bar] = std::max(mostFillNotes[bar], added.size());
                    continue;
                }

                EXPECT_TRUE(added.empty()) << bars << " bars, bar " << bar;
                // A Variation bar accents exactly one hit by 12%, and every other kind accents
                // none.
                const auto accented =
                    std::count_if(onHits.begin(), onHits.end(),
                                  [](const BassNote& note) { return note.velocity == stored * 1.12f; });
                EXPECT_EQ(accented, kind == BarKind::Variation ? 1 : 0) << bars << " bars, bar " << bar;
                for (const BassNote& note : onHits)
                {
                    const float position = static_cast<float>(note.step % kStepsPerBar);
                    if (kind == BarKind::BuildUp)
                    {
                        // BuildUp ramps velocity across the bar by adding position / 16 * 0.12 to
                        // 1, so step 12 scales 0.79 by 1.09.
                        EXPECT_EQ(note.velocity, (position * 0.0625f * 0.12f + 1.0f) * stored);
                    }
                    else if (note.velocity != stored * 1.12f)
                    {
                        EXPECT_EQ(note.velocity, stored);
                    }
                }
            }
        }
        // The caps must actually be reached within the 60 seeds, not merely respected.
        if (bars >= 4)
        {
            EXPECT_EQ(mostFillNotes[3], 2u);
        }
        if (bars == 8)
        {
            EXPECT_EQ(mostFillNotes[7], 4u);
        }
    }
}

// th_drivingOffbeat ends on step 14 and bh_proSyncopated on step 11; every hint of both is fixed, so any
// pitch change comes from an approach note.
TEST(TemplateEngine, ApproachNotesOnlyLeadFromLateLastNotes)
{
    // This collects the last note's pitch of th_drivingOffbeat across seeds, since an approach
    // note may change only that note.
    std::set<int32_t> lastPitches;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        GeneratorParams late = straightParams(TechHouse, 1, seed);
        const Pattern driving = generateOffline(late);
        // TechHouse slot 0 stores eight hits.
        ASSERT_EQ(driving.size(), 8u);
        for (size_t i = 0; i + 1 < driving.size(); ++i)
            EXPECT_EQ(driving[i].pitch, kRoot);
        lastPitches.insert(driving.back().pitch);

        GeneratorParams early = straightParams(BassHouse, 1, seed);
        const Pattern syncopated = generateOffline(early);
        // bh_proSyncopated's last hit falls on step 11, and its five pitches stay exactly on the
        // fixed hints.
        const std::vector<int32_t> fixedPitches = {kRoot, kRoot + 5, kRoot + 10, kRoot, kRoot + 10};
        std::vector<int32_t> pitches;
        for (const BassNote& note : syncopated)
            pitches.push_back(note.pitch);
        EXPECT_EQ(pitches, fixedPitches);
    }
    // Natural minor neighbours of the root: a whole tone below or above.
    EXPECT_EQ(lastPitches, (std::set<int32_t>{kRoot - 2, kRoot, kRoot + 2}));
}

TEST(TemplateEngine, SyncopationPullsHitsAheadOfTheBeat)
{
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        GeneratorParams params = straightParams(TechHouse, 1, seed);
        params.syncopation = 1.0f;
        const Pattern pattern = generateOffline(params);
        // Eight or nine notes means syncopation may add at most one note to the eight hits.
        EXPECT_TRUE(pattern.size() == 8u || pattern.size() == 9u);
        for (const BassNote& note : pattern)
            seen.insert(note.step);
    }
    // Across 300 seeds, steps 1, 5, 9 and 13 are never used, while every other step is.
    EXPECT_EQ(seen, (std::set<int32_t>{0, 2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15}));
}

TEST(TemplateEngine, UnknownGenrePlaysTheClassicOffbeat)
{
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        // Genre 9 must reproduce DeepHouse slot 0 exactly, for the same seed and bar count.
        GeneratorParams unknown = straightParams(static_cast<Genre>(9), 2, seed);
        GeneratorParams deep = straightParams(DeepHouse, 2, seed);
        EXPECT_TRUE(samePattern(generateOffline(unknown), generateOffline(deep)));
        EXPECT_EQ(unknown.templateUsed, 0);

        for (const int genre : {9, -1})
        {
            GeneratorParams wild = straightParams(static_cast<Genre>(genre), 1, seed);
            // Full randomness still cannot leave slot 0, because the fallback pool has a single
            // slot.
            wild.randomness = 1.0f;
            const Pattern pattern = generateOffline(wild);
            EXPECT_EQ(wild.templateUsed, 0);
            ASSERT_FALSE(pattern.empty());
            EXPECT_EQ(pattern.front().step, 0) << "mutations never take step 0's hit";
        }
    }
}

TEST(TemplateEngine, NoBarsGiveNoNotesButStillChooseATemplate)
{
    for (const int32_t bars : {0, -3})
    {
        GeneratorParams empty;
        empty.randomness = 1.0f;
        empty.seed = 99;
        empty.bars = bars;
        // A two-bar reference with the same seed shows that zero or negative bars choose the same
        // template as a real length.
        GeneratorParams reference = empty;
        reference.bars = 2;
        generateOffline(reference);

        EXPECT_TRUE(generateOffline(empty).empty());
        EXPECT_EQ(empty.templateUsed, reference.templateUsed);
        EXPECT_GE(empty.templateUsed, 0);
    }
}

} // namespace
} // namespace BasslineGen
