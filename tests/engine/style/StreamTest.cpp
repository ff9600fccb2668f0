/*
 * Pins Stream, a seeded random source. Its constructor adds seed, id, a and b at their bit offsets
 * into one 64-bit origin and takes one SplitMix64 output as the state. Each draw32 is the upper
 * half of the next SplitMix64 output from that state. below, percent, coin and pick each spend one
 * draw, except pick over all-zero weights, which spends none. The tests compare against a
 * reference generator and against a twin stream advanced by hand.
 */
#include "style/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace BasslineGen::style
{
namespace
{

// The textbook SplitMix64: the counter advances by the golden gamma, each output is the mix of the counter.
struct ReferenceSplitMix
{
    // The counter, which is the only state the generator keeps.
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// Fixed outputs catch any change to the packing or mixing. Negative b is sign-extended into every
// bit from 52 up.
TEST(Stream, WorkedStatesAndDraws)
{
    Stream first(1, 1, 0, 0);
    EXPECT_EQ(first.state(), 0x204391A6FD59956Full);
    EXPECT_EQ(first.draw32(), 0x7B863400u);
    EXPECT_EQ(first.draw32(), 0xA2759B56u);
    EXPECT_EQ(first.draw32(), 0x081AFBB9u);

    Stream percentages(1, 1, 0, 0);
    // below(100) scales each draw: 0x7B863400 is about 0.48 of 2^32, which gives 48, while
    // 0xA2759B56 gives 63 and 0x081AFBB9 gives 3.
    EXPECT_EQ(percentages.below(100), 48);
    EXPECT_EQ(percentages.below(100), 63);
    EXPECT_EQ(percentages.below(100), 3);

    Stream negativeKey(12345, 2, 0, -1);
    EXPECT_EQ(negativeKey.state(), 0xEC8710516CB494DFull);
    EXPECT_EQ(negativeKey.draw32(), 0x671E266Fu);
    EXPECT_EQ(negativeKey.draw32(), 0xA1E0926Au);
    EXPECT_EQ(negativeKey.draw32(), 0x2D6EB042u);
}

TEST(Stream, KeysPlaceSeedIdAAndBAtTheirBitOffsets)
{
    struct Key
    {
        uint32_t seed;
        int32_t id, a, b;
    };
    const Key keys[] = {{0, 0, 0, 0},           {0xFFFFFFFFu, 260, 0, 31},
                        {7, 9, 4095, 31},       {7, 9, 31, 0},
                        {99, 6, 20, 31},        {99, 8, 4, -1},
                        {1, 2, 0, -1},          {5, 2, -3, 7},
                        {0x80000000u, 1, 0, 0}, {3, 4, 16, 0}};
    for (const Key& k : keys)
    {
        // The fields are combined by addition, not masking, so a negative value or one wider than
        // its slot carries into the bits above. For example, a = 4095 fills bits 40..51 and b = -1
        // sets bits 52..63.
        const uint64_t origin = static_cast<uint64_t>(k.seed) + (static_cast<uint64_t>(int64_t{k.id}) << 32) +
                                (static_cast<uint64_t>(int64_t{k.a}) << 40) +
                                (static_cast<uint64_t>(int64_t{k.b}) << 52);
        ReferenceSplitMix opening{origin};
        Stream stream(k.seed, k.id, k.a, k.b);
        const uint64_t opened = opening.next();
        EXPECT_EQ(stream.state(), opened) << k.seed << " " << k.id << " " << k.a << " " << k.b;
        // Draws continue as a generator started at the opened state.
        ReferenceSplitMix drawing{opened};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(stream.draw32(), static_cast<uint32_t>(drawing.next() >> 32));
    }
}

// below(1) is always 0, percent(0) is false and percent(100) is true, yet each still advances the
// stream. coin is true for a draw in the upper half.
TEST(Stream, EveryOperationSpendsExactlyOneDraw)
{
    for (uint32_t seed = 1; seed <= 50; ++seed)
    {
        Stream stream(seed, 3, 1, 2);
        Stream twin(seed, 3, 1, 2);

        EXPECT_EQ(stream.below(1), 0);
        twin.draw32();
        EXPECT_FALSE(stream.percent(0));
        twin.draw32();
        EXPECT_TRUE(stream.percent(100));
        twin.draw32();
        EXPECT_EQ(stream.coin(), twin.draw32() >= 0x80000000u);
        const int16_t onlyFirst[] = {64, 0, 0};
        EXPECT_EQ(stream.pick(onlyFirst), 0);
        twin.draw32();
        EXPECT_EQ(stream.state(), twin.state());
    }
}

TEST(Stream, BelowScalesTheDrawWithoutModulo)
{
    for (uint32_t seed = 1; seed <= 50; ++seed)
        for (const int32_t n : {2, 3, 100, 4096, 1000003})
        {
            Stream stream(seed, 5, 0, n);
            Stream twin(seed, 5, 0, n);
            const uint64_t r = twin.draw32();
            // Multiply-shift maps a draw r to floor(r * n / 2^32), which lies in 0..n-1. For
            // example, r = 2^31 with n = 3 gives 1.
            EXPECT_EQ(stream.below(n), static_cast<int32_t>((r * static_cast<uint64_t>(n)) >> 32));
        }
}

TEST(Stream, PickChoosesTheFirstIndexWhoseRunningSumExceedsTheDraw)
{
    const int16_t weights[] = {3, 0, 5, 1, 0};
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        Stream stream(seed, 4, 0, 0);
        Stream twin(seed, 4, 0, 0);
        const int32_t r = twin.below(9);
        // The total is 9: draws 0..2 give index 0, draws 3..7 give index 2 because the zero weight
        // at index 1 is passed over, and draw 8 gives index 3.
        const int32_t expected = r < 3 ? 0 : r < 8 ? 2 : 3;
        EXPECT_EQ(stream.pick(weights), expected) << seed;
    }
}

TEST(Stream, PickOverNoWeightChoosesNothingAndDrawsNothing)
{
    const int16_t zeros[] = {0, 0, 0};
    Stream stream(42, 7, 0, 0);
    const uint64_t before = stream.state();
    // With no weight there is nothing to choose, so -1 is returned and the state is unchanged.
    EXPECT_EQ(stream.pick(zeros), -1);
    EXPECT_EQ(stream.pick(zeros, 0), -1);
    EXPECT_EQ(stream.state(), before);
}

} // namespace
} // namespace BasslineGen::style
