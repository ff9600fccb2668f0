/*
 * Checks how resolvePitchHint turns a template's per-step pitch hint into a pitch for a given
 * root, scale, octave spread and generator. Fixed hints must map straight to scale pitches and
 * leave the generator untouched, which is proven by comparing it with a fresh generator of the
 * same seed. Random hints are traced against the known outputs of seed 5489, and the generator
 * afterwards is compared with a copy advanced by the expected count of outputs.
 */
#include "templates/PitchHint.h"

#include <gtest/gtest.h>

namespace BasslineGen
{
namespace
{

TEST(PitchHint, FixedHintsMapToScalePitchesWithoutDrawing)
{
    struct Case
    {
        ScaleType scale;
        int8_t hint;
        int32_t expected;
    };
    // With root 36, natural minor hints 0 to 7 climb the scale to the octave, hint 8 lands an
    // octave below at 24 and hint 9 lands above the octave; in the pentatonic, hints 5 and 6 give
    // the root again.
    const Case cases[] = {
        {NaturalMinor, 0, 36},    {NaturalMinor, 1, 38},    {NaturalMinor, 2, 39},
        {NaturalMinor, 3, 41},    {NaturalMinor, 4, 43},    {NaturalMinor, 5, 44},
        {NaturalMinor, 6, 46},    {NaturalMinor, 7, 48},    {NaturalMinor, 8, 24},
        {NaturalMinor, 9, 55},    {NaturalMinor, 10, 36},   {Major, 2, 40},
        {MinorPentatonic, 4, 46}, {MinorPentatonic, 5, 36}, {MinorPentatonic, 6, 36},
        {MinorPentatonic, 9, 58},
    };
    for (const Case& c : cases)
    {
        TemplateRng rng(7u);
        EXPECT_EQ(resolvePitchHint(c.hint, 36, c.scale, 1.0f, rng), c.expected)
            << "scale " << c.scale << " hint " << int{c.hint};
        // Equality with an unused generator of the same seed shows that not one output was
        // consumed.
        EXPECT_TRUE(rng == TemplateRng(7u)) << "hint " << int{c.hint} << " drew from the generator";
    }
}

TEST(PitchHint, FixedHintsAreNotFolded)
{
    TemplateRng rng(1u);
    // Hint 8 from root 24 gives 12 and hint 9 from root 90 gives 109, and both come back exactly
    // as computed.
    EXPECT_EQ(resolvePitchHint(8, 24, NaturalMinor, 0.0f, rng), 12);
    EXPECT_EQ(resolvePitchHint(9, 90, NaturalMinor, 0.0f, rng), 109);
}

// Seed 5489 gives the outputs 3499211612 (u 0.815), 581869302 (u 0.135) and 3890346734 (u 0.906).
constexpr uint32_t kKnownSeed = 5489u;

// A random hint from the known seed gives the pitch and leaves the generator that many outputs further.
void expectRandomHint(int32_t root, float spread, int32_t pitch, unsigned long long outputsUsed)
{
    TemplateRng rng(kKnownSeed);
    EXPECT_EQ(resolvePitchHint(-1, root, NaturalMinor, spread, rng), pitch);
    TemplateRng after(kKnownSeed);
    // The copy skips exactly the outputs the call should have used, so equality proves the draw
    // count as well as the pitch.
    after.discard(outputsUsed);
    EXPECT_TRUE(rng == after);
}

TEST(PitchHint, RandomHintDrawsDegreeThenOctave)
{
    // 0.815 selects the 3rd degree; spread 0.3 beats 0.135, and 0.906 >= 0.75 goes an octave down.
    expectRandomHint(36, 0.3f, 36 + 3 - 12, 3);
}

TEST(PitchHint, RandomHintWithoutSpreadTakesTwoOutputsAndFolds)
{
    // Root 95 plus the third degree's 3 semitones would be 98; the result drops an octave to 86,
    // and with no spread only two outputs are taken, not three.
    expectRandomHint(95, 0.0f, 95 + 3 - 12, 2);

    TemplateRng other(kKnownSeed);
    EXPECT_EQ(resolvePitchHint(42, 36, NaturalMinor, 0.0f, other), 39) << "unknown codes draw like -1";
}

} // namespace
} // namespace BasslineGen
