/*
 * Runs generate across every genre, several bar counts, four knob sets and 150 spread seeds. Every
 * bar produced must pass contractBreach. Runs must also give the expected bar count and a
 * signature in 0..996. The first failing bar stops the test with the reason and the full set of
 * inputs.
 */
#include "StyleTestSupport.h"
#include "style/Stream.h"

#include <gtest/gtest.h>

#include <string>

using namespace StyleTest;

namespace
{

struct BarCountCase
{
    int32_t bars;
    size_t expectedBars;
};

// A count of 3 falls back to the eight-bar layout.
constexpr BarCountCase kBarCounts[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {3, 8}};

// Knob sets that reach the corners: presets, everything off, everything full, and a seeded mix.
Knobs knobSet(int32_t which, int32_t genre, uint32_t seed)
{
    switch (which)
    {
    case 0: return presetKnobs(genre);
    case 1: return {0, 0, 0, 0, 0, 0, 0, 0};
    case 2: return {100, 100, 100, 100, 100, 100, 100, 100};
    default:
    {
        // Stream 77, keyed by genre and seed, draws each knob. Rest probability is drawn below 60,
        // so it stays under 60.
        BasslineGen::style::Stream s(seed, 77, genre, 0);
        return {s.below(101), s.below(101), s.below(101), s.below(101),
                s.below(101), s.below(101), s.below(60),  s.below(101)};
    }
    }
}

// Empty when the bar keeps every promise of the engine's output; otherwise what it breaks.
std::string contractBreach(const Bar& bar, bool raisedBar)
{
    // Ghosts may reach 57 instead of 51 only in the swelled seventh bar of an exact eight-bar run.
    const int32_t ghostMax = raisedBar ? 57 : 51;
    int32_t previousStep = -1;
    for (const AbstractNote& n : bar)
    {
        // Starting previousStep at -1 admits step 0, and the `<=` test demands strictly rising,
        // hence distinct, steps.
        if (n.step <= previousStep || n.step > 15)
            return "steps not sorted, distinct and within 0..15";
        previousStep = n.step;
        if (n.degree < -8 || n.degree > 14)
            return "degree " + std::to_string(n.degree);
        if (n.lenX100 < 20 || n.lenX100 > 380)
            return "length " + std::to_string(n.lenX100);
        if (n.ghost && (n.velX127 < 32 || n.velX127 > ghostMax))
            return "ghost velocity " + std::to_string(n.velX127);
        if (!n.ghost && (n.velX127 < 25 || n.velX127 > 127))
            return "velocity " + std::to_string(n.velX127);
        if (n.ghost && n.slide)
            return "sliding ghost";
    }
    return {};
}

} // namespace

TEST(GenerateImplContract, EveryRunKeepsTheOutputPromises)
{
    for (int32_t genre = 0; genre < BasslineGen::kNumGenres; ++genre)
        for (const BarCountCase& count : kBarCounts)
            for (int32_t knobs = 0; knobs < 4; ++knobs)
                for (uint32_t i = 0; i < 150; ++i)
                {
                    // The multiply wraps modulo 2^32 and spreads the seeds. For example, i = 0
                    // gives seed 1.
                    const uint32_t seed = i * 2654435761u + 1u;
                    const Outcome run = generate(genre, count.bars, seed, knobSet(knobs, genre, seed));
                    ASSERT_EQ(run.bars.size(), count.expectedBars);
                    ASSERT_GE(run.signature, 0);
                    ASSERT_LT(run.signature, 997);
                    for (size_t b = 0; b < run.bars.size(); ++b)
                    {
                        // Only bar index 6 of an eight-bar run is swelled.
                        const bool raised = count.bars == 8 && b == 6;
                        const std::string breach = contractBreach(run.bars[b], raised);
                        ASSERT_TRUE(breach.empty())
                            << breach << " in bar " << b << ", genre " << genre << ", bars " << count.bars
                            << ", knob set " << knobs << ", seed " << seed;
                    }
                }
}
