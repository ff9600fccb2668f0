/*
 * Pins the top-level behaviour of generateImpl through the generate helper. It checks that results
 * are repeatable and unaffected by interleaved calls or by collecting stats. It checks that genre
 * and knob inputs are clamped, and that the choice of path and model class matches replayed draws
 * of the run-choice stream. Further checks cover what randomness, rest probability and neutral
 * knobs do to the base bar, and how bar counts and the seventh-bar swell lay out longer runs.
 * Several tests rebuild expected values directly from the style tables and Stream, so they break
 * if draw order or table layout changes.
 */
#include "StyleTestSupport.h"
#include "style/Stream.h"
#include "style/StyleTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace StyleTest;
using BasslineGen::style::Stream;
namespace tables = BasslineGen::style::tables;

namespace
{

// Genres whose every run takes the prototype path with model class 3, as asserted below.
constexpr int32_t kAlwaysPrototypeGenres[] = {BasslineGen::BassHouse, BasslineGen::Techno,
                                              BasslineGen::UKGarage2Step, BasslineGen::ElectroHouse};

// A fixed knob set away from the presets, so that edits and swells have something to act on.
Knobs busyKnobs()
{
    return {80, 70, 90, 60, 40, 75, 10, 30};
}

// Bit s of the mask is set when prototype `proto` of `genre` hits step s. For example, hits on
// steps 0 and 4 give 0x11, that is 17. The tests compare mask % 997 with the run signature.
uint32_t prototypeMask(int32_t genre, int32_t proto)
{
    uint32_t mask = 0;
    for (int32_t step = 0; step < 16; ++step)
        if (tables::kProtoHits[genre][proto][step] != 0)
            mask |= 1u << step;
    return mask;
}

} // namespace

TEST(GenerateImpl, SameArgumentsGiveSameBarsEvenWhenRunsInterleave)
{
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
    {
        for (const uint32_t seed : {1u, 0x2545F491u, 0xFFFFFFFFu})
        {
            const Outcome first = generate(genre, 8, seed, busyKnobs());
            // An unrelated run in between must not disturb the repeat below, so no state carried
            // between calls may affect a result.
            generate((genre + 3) % BasslineGen::kNumGenres, 4, seed + 1, presetKnobs(genre));
            const Outcome again = generate(genre, 8, seed, busyKnobs());
            EXPECT_EQ(tuples(first.bars), tuples(again.bars)) << "genre " << genre << " seed " << seed;
            EXPECT_EQ(first.signature, again.signature);
        }
    }
}

TEST(GenerateImpl, StatisticsDoNotChangeTheResult)
{
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
    {
        // A sentinel of -1 shows whether the stats-free overload writes the signature.
        int withoutStats = -1;
        const Bars plain = BasslineGen::style::generateImpl(static_cast<BasslineGen::Genre>(genre), 8, 99u,
                                                            presetKnobs(genre), &withoutStats);
        const Outcome observed = generate(genre, 8, 99u, presetKnobs(genre));
        EXPECT_EQ(tuples(plain), tuples(observed.bars));
        EXPECT_EQ(withoutStats, observed.signature);
    }
}

TEST(GenerateImpl, GenreOutsideRangeActsAsDeepHouse)
{
    // These values lie outside the genre range and must give exactly the DeepHouse result.
    for (const int32_t genre : {-1, 8, 9, 1000})
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            const Outcome deep = generate(BasslineGen::DeepHouse, 4, seed, busyKnobs());
            const Outcome odd = generate(genre, 4, seed, busyKnobs());
            EXPECT_EQ(tuples(deep.bars), tuples(odd.bars)) << "genre " << genre << " seed " << seed;
            EXPECT_EQ(deep.signature, odd.signature);
        }
}

TEST(GenerateImpl, KnobsOutsideZeroToHundredAreClamped)
{
    // Pointers to members let one loop cover all eight knobs.
    int32_t Knobs::*const fields[] = {&Knobs::density,       &Knobs::syncopation, &Knobs::randomness,
                                      &Knobs::velocityRange, &Knobs::noteLength,  &Knobs::octaveSpread,
                                      &Knobs::restProb,      &Knobs::slideProb};
    const struct
    {
        int32_t outside;
        int32_t edge;
    } cases[] = {{-5, 0}, {-100000, 0}, {130, 100}, {1 << 30, 100}};

    for (const int32_t genre : {BasslineGen::DeepHouse, BasslineGen::TechHouse, BasslineGen::Techno})
        for (const auto field : fields)
            for (const auto& c : cases)
                for (uint32_t seed = 1; seed <= 6; ++seed)
                {
                    Knobs outside = presetKnobs(genre);
                    Knobs edge = outside;
                    outside.*field = c.outside;
                    edge.*field = c.edge;
                    const Outcome a = generate(genre, 8, seed, outside);
                    const Outcome b = generate(genre, 8, seed, edge);
                    ASSERT_EQ(tuples(a.bars), tuples(b.bars)) << "genre " << genre << " value " << c.outside;
                    ASSERT_EQ(a.signature, b.signature);
                }
}

TEST(GenerateImpl, FourGenresAlwaysTakeThePrototypePathWithClassThree)
{
    for (const int32_t genre : kAlwaysPrototypeGenres)
        for (uint32_t seed = 1; seed <= 200; ++seed)
        {
            // A single bar is enough, since the path and class are fixed before any bar is built.
            const Outcome run = generate(genre, 1, seed, busyKnobs());
            ASSERT_TRUE(run.stats.prototypePath) << "genre " << genre << " seed " << seed;
            ASSERT_EQ(run.stats.modelClass, 3);
        }
}

TEST(GenerateImpl, TechHouseDrawsItsClassAsTheFirstDrawOfStreamOne)
{
    std::set<int32_t> classesSeen;
    for (const int32_t density : {0, 50, 100})
        for (uint32_t seed = 1; seed <= 200; ++seed)
        {
            Knobs knobs = presetKnobs(BasslineGen::TechHouse);
            knobs.density = density;
            const Outcome run = generate(BasslineGen::TechHouse, 1, seed, knobs);
            Stream stream(seed, BasslineGen::style::StreamId::kRunChoice, 0, 0);
            // Maps density 0..100 to a row of 0..10. For example, 50 gives 5150 >> 10 = 5, and 100
            // gives 10300 >> 10 = 10.
            const int32_t densityIndex = (density * 103) >> 10;
            // A weighted pick among three entries. The entry indexes the genre's class list rather
            // than naming a class directly.
            const int32_t entry =
                stream.pick(tables::kGenreDensityClassW[BasslineGen::TechHouse][densityIndex], 3);
            ASSERT_FALSE(run.stats.prototypePath);
            ASSERT_EQ(run.stats.modelClass, tables::kGenreClasses[BasslineGen::TechHouse][entry]);
            classesSeen.insert(run.stats.modelClass);
        }
    // Across these densities and seeds, TechHouse must reach exactly classes 2, 4 and 5.
    EXPECT_EQ(classesSeen, (std::set<int32_t>{2, 4, 5}));
}

TEST(GenerateImpl, MixedGenresChooseTheirPathByTheFirstDrawOfStreamOne)
{
    for (const int32_t genre :
         {BasslineGen::DeepHouse, BasslineGen::AfroLatinHouse, BasslineGen::MelodicProgHouse})
    {
        int32_t prototypeRuns = 0;
        const int32_t runs = 300;
        for (uint32_t seed = 1; seed <= static_cast<uint32_t>(runs); ++seed)
        {
            const Outcome run = generate(genre, 1, seed, presetKnobs(genre));
            Stream stream(seed, BasslineGen::style::StreamId::kRunChoice, 0, 0);
            // The first draw of the run-choice stream decides the path: it is a percent test
            // against the genre's prototype share.
            const bool prototype = stream.percent(tables::kGenreProtoPct[genre]);
            ASSERT_EQ(run.stats.prototypePath, prototype) << "genre " << genre << " seed " << seed;
            // The prototype path uses the genre's own model class, and the cell path takes the
            // first entry of its class list.
            const int32_t expectedClass =
                prototype ? tables::kGenreModelClass[genre] : tables::kGenreClasses[genre][0];
            ASSERT_EQ(run.stats.modelClass, expectedClass);
            prototypeRuns += prototype ? 1 : 0;
        }
        // Roughly the genre's share (30 or 40 %) of runs take prototypes.
        EXPECT_GT(prototypeRuns, runs * (tables::kGenreProtoPct[genre] - 10) / 100) << "genre " << genre;
        EXPECT_LT(prototypeRuns, runs * (tables::kGenreProtoPct[genre] + 10) / 100) << "genre " << genre;
    }
}

// At randomness 0 only the first three prototypes are played and never rhythm-edited, so the signature
// is one of theirs; higher randomness reaches further.
TEST(GenerateImpl, RandomnessZeroKeepsToTheFirstThreePrototypesUnedited)
{
    for (const int32_t genre : kAlwaysPrototypeGenres)
    {
        std::set<int32_t> firstThree;
        for (int32_t proto = 0; proto < 3; ++proto)
            firstThree.insert(static_cast<int32_t>(prototypeMask(genre, proto) % 997));

        bool widerPoolSeen = false;
        for (uint32_t seed = 1; seed <= 200; ++seed)
        {
            Knobs knobs = presetKnobs(genre);
            knobs.randomness = 0;
            ASSERT_EQ(firstThree.count(generate(genre, 1, seed, knobs).signature), 1u)
                << "genre " << genre << " seed " << seed;
            knobs.randomness = 100;
            // Set once any seed at randomness 100 gives a signature outside the first three, which
            // shows the pool widens.
            widerPoolSeen |= firstThree.count(generate(genre, 1, seed, knobs).signature) == 0;
        }
        EXPECT_TRUE(widerPoolSeen) << "genre " << genre;
    }
}

TEST(GenerateImpl, RestProbabilityHundredLeavesAtMostTheDownbeat)
{
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
        for (uint32_t seed = 1; seed <= 100; ++seed)
        {
            Knobs knobs = presetKnobs(genre);
            knobs.restProb = 100;
            knobs.density = 100; // ghosts the density edit adds must go too
            const Outcome run = generate(genre, 1, seed, knobs);
            const Bar& bar = run.bars.front();
            // Even with density adding ghosts, full rest probability must leave no note or a
            // single one.
            ASSERT_LE(bar.size(), 1u) << "genre " << genre << " seed " << seed;
            if (!bar.empty())
            {
                EXPECT_EQ(bar.front().step, 0);
                // The one note left sits on step 0 and on a degree that is a multiple of 7.
                EXPECT_EQ(bar.front().degree % 7, 0);
            }
            // An accepted bar needs a root; only the fallback may leave a ghost or nothing.
            if (!run.stats.baseBarFellBack)
            {
                EXPECT_TRUE(!bar.empty() && !bar.front().ghost);
            }
        }
}

TEST(GenerateImpl, OneBarIsTheBaseBarOfEveryLongerRun)
{
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
        for (uint32_t seed = 1; seed <= 30; ++seed)
        {
            const Outcome one = generate(genre, 1, seed, presetKnobs(genre));
            ASSERT_EQ(one.bars.size(), 1u);
            // A one-bar run builds no sections, only the base bar.
            EXPECT_EQ(one.stats.sectionAttempts, 0);
            for (const int32_t bars : {2, 4, 8})
            {
                const Outcome longer = generate(genre, bars, seed, presetKnobs(genre));
                EXPECT_EQ(tuples(one.bars.front()), tuples(longer.bars.front()));
                // The signature depends only on the base bar, so it matches across every bar
                // count.
                EXPECT_EQ(one.signature, longer.signature);
            }
            EXPECT_GE(one.signature, 0);
            EXPECT_LT(one.signature, 997);
        }
}

// Bar counts other than 1, 2 and 4 lay out eight bars; only exactly 8 swells the seventh bar.
TEST(GenerateImpl, OnlyEightBarsRaiseTheSeventhBar)
{
    bool raisedSomething = false;
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
        for (uint32_t seed = 1; seed <= 40; ++seed)
        {
            const Outcome eight = generate(genre, 8, seed, busyKnobs());
            ASSERT_EQ(eight.bars.size(), 8u);
            // Zero, negative and large counts, like 3, all lay out eight bars but do not swell the
            // seventh.
            for (const int32_t bars : {3, 0, -2, 12})
            {
                const Outcome other = generate(genre, bars, seed, busyKnobs());
                ASSERT_EQ(other.bars.size(), 8u) << "bars " << bars;
                for (size_t b = 0; b < 8; ++b)
                {
                    // Index 6 is the seventh bar, the only one that differs, and it is checked
                    // separately below.
                    if (b == 6)
                        continue;
                    EXPECT_EQ(tuples(other.bars[b]), tuples(eight.bars[b])) << "bar " << b;
                }
                const Bar& plain = other.bars[6];
                const Bar& raised = eight.bars[6];
                ASSERT_EQ(plain.size(), raised.size());
                for (size_t i = 0; i < plain.size(); ++i)
                {
                    // The swell scales velocity by (1000 + 8 * step) / 1000 and caps it at 127.
                    // For example, step 12 at velocity 100 gives 109600 / 1000 = 109, and step 0
                    // stays unchanged.
                    const int32_t expected =
                        std::min(127, ((1000 + 8 * plain[i].step) * plain[i].velX127) / 1000);
                    EXPECT_EQ(raised[i].velX127, expected);
                    EXPECT_EQ(raised[i].step, plain[i].step);
                    EXPECT_EQ(raised[i].degree, plain[i].degree);
                    // Guards against a vacuous pass in which no swell ever changed a velocity.
                    raisedSomething |= raised[i].velX127 != plain[i].velX127;
                }
                // Bars 3 and 7 play the same section; the earlier copy stays as it was.
                EXPECT_EQ(tuples(eight.bars[2]), tuples(plain));
            }
        }
    EXPECT_TRUE(raisedSomething);
}

// With velocity range 0 and every other knob neutral, an accepted first attempt plays its prototype as
// written: the prototype from stream (9, 4095, 0), table degrees, table or positional velocities.
TEST(GenerateImpl, PrototypeIsPlayedAsWrittenWhenKnobsAreNeutral)
{
    // Counts runs whose base bar was accepted on the first attempt. Over 100 of the 240 must
    // qualify for the check to mean anything.
    int32_t checked = 0;
    for (const int32_t genre : kAlwaysPrototypeGenres)
        for (uint32_t seed = 1; seed <= 60; ++seed)
        {
            Knobs knobs = knobsOnGenreDefaults(genre);
            knobs.randomness = 0;
            knobs.velocityRange = 0;
            knobs.restProb = 0;
            const Outcome run = generate(genre, 1, seed, knobs);
            if (run.stats.baseBarAttempts != 1)
                continue;
            ++checked;
            // Stream (9, 4095, 0) replays the prototype choice, which is a draw below 3.
            Stream choice(seed, 9, 4095, 0);
            const int32_t proto = choice.below(3);
            ASSERT_EQ(run.signature, static_cast<int32_t>(prototypeMask(genre, proto) % 997));
            for (const AbstractNote& n : run.bars.front())
            {
                SCOPED_TRACE("genre " + std::to_string(genre) + " seed " + std::to_string(seed) + " step " +
                             std::to_string(n.step));
                const int32_t hit = tables::kProtoHits[genre][proto][n.step];
                // In the hit table, 1 marks a played note and 2 marks a ghost.
                ASSERT_EQ(hit, n.ghost ? 2 : 1);
                if (n.ghost)
                {
                    EXPECT_EQ(n.degree, 0);
                    continue;
                }
                const int32_t tableDegree = tables::kProtoK[genre][proto][n.step];
                // Steps holding kProtoSampledDegree get their degree drawn at run time, so only
                // fixed degrees are compared.
                if (tableDegree != tables::kProtoSampledDegree)
                {
                    EXPECT_EQ(n.degree, tableDegree);
                }
                const int32_t tableVelocity = tables::kProtoVelX127[genre][proto][n.step];
                // A table velocity of 2 or more is used as written. Otherwise a positional default
                // applies: 108 on quarter steps, 86 on odd steps, 99 elsewhere. For example, step
                // 6 gets 99 and step 5 gets 86.
                int32_t expected = tableVelocity >= 2 ? tableVelocity
                                   : n.step % 4 == 0  ? 108
                                   : n.step % 2 == 1  ? 86
                                                      : 99;
                // Notes an octave or more up play at 92 %. For example, 108 becomes 99.
                if (n.degree >= 7)
                    expected = expected * 92 / 100;
                EXPECT_EQ(n.velX127, std::clamp(expected, 25, 127));
            }
        }
    EXPECT_GT(checked, 100);
}
