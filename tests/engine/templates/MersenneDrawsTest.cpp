#include "templates/MersenneDraws.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace BasslineGen
{
namespace
{

// Hands out fixed outputs so that masking and rejection can be checked output by output.
struct ScriptedOutputs
{
    std::vector<uint32_t> outputs;
    size_t taken = 0;

    uint32_t operator()() { return outputs.at(taken++); }
};

constexpr uint32_t kFirstOutputOfDefaultSeed = 3499211612u; // std::mt19937 seeded with 5489

TEST(MersenneDraws, UnitRoundsTheOutputToFloatBeforeScaling)
{
    // 3499211612 / 256 = 13668795.36, so the float keeps 13668795 * 256.
    EXPECT_EQ(unitFromOutput(kFirstOutputOfDefaultSeed), 13668795.0f / 16777216.0f);
    EXPECT_EQ(unitFromOutput(0u), 0.0f);
    EXPECT_EQ(unitFromOutput(2147483648u), 0.5f);

    std::mt19937 rng(5489u);
    EXPECT_EQ(drawUnit(rng), 13668795.0f / 16777216.0f);
}

TEST(MersenneDraws, UnitIsExactlyOneForTheLargest128Outputs)
{
    EXPECT_EQ(unitFromOutput(4294967295u), 1.0f);
    EXPECT_EQ(unitFromOutput(4294967168u), 1.0f); // 2^32 - 128: a tie, rounded to the even 2^32
    EXPECT_EQ(unitFromOutput(4294967167u), 1.0f - 0x1p-24f);
}

TEST(MersenneDraws, IntegerMasksToTheCoveringPowerOfTwoAndRejectsMisses)
{
    struct Case
    {
        int32_t lo;
        int32_t hi;
        std::vector<uint32_t> outputs;
        int32_t expected;
        size_t taken;
    };
    const Case cases[] = {
        {1, 15, {0xFFFFFFFFu, 0xABCDEF0Fu, 0x00000013u}, 4, 3}, // 15 masked twice, then 3
        {0, 6, {0x00000007u, 0x00000010u}, 0, 2},               // mask 7 rejects 7
        {0, 6, {0xFFFFFFF6u}, 6, 1},
        {0, 1, {0x00000003u}, 1, 1},
        {0, 14, {kFirstOutputOfDefaultSeed}, 12, 1}, // low nibble of 0xD091BB5C
        {5, 5, {0xFFFFFFFFu}, 5, 1},                 // one value still takes an output
    };
    for (const Case& c : cases)
    {
        ScriptedOutputs source{c.outputs};
        EXPECT_EQ(drawInt(source, c.lo, c.hi), c.expected) << c.lo << ".." << c.hi;
        EXPECT_EQ(source.taken, c.taken) << c.lo << ".." << c.hi;
    }
}

TEST(MersenneDraws, PickTruncatesAndWrapsOneToTheFirstNote)
{
    EXPECT_EQ(pickFromOutput(kFirstOutputOfDefaultSeed, 5), 4); // 0.8147 * 5 = 4.07
    EXPECT_EQ(pickFromOutput(kFirstOutputOfDefaultSeed, 1), 0);
    EXPECT_EQ(pickFromOutput(2147483648u, 4), 2);
    EXPECT_EQ(pickFromOutput(4294967295u, 5), 0);
    EXPECT_EQ(pickFromOutput(4294967167u, 5), 4);
}

} // namespace
} // namespace BasslineGen
