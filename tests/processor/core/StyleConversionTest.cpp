/*
 * Checks pitchFromDegree and degreeFromPitch, which convert between scale degrees and pitches for
 * a key, scale and octave.
 */
#include "StyleConversion.h"

#include <gtest/gtest.h>

TEST(StyleConversion, DegreesBecomePitchesThroughTheScaleTable)
{
    struct DegreeCase
    {
        int32_t degree, key, scale, octave, pitch;
    };
    // C natural minor at octave 2 has its root at 36. Degree 9 is one octave and two degrees up,
    // so it lands at 48 + 3 = 51.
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
    // 23 lies one semitone under 24, which is degree -7, so it reads back as -8.
    const PitchCase cases[] = {{36, 0, 1, 2, 0}, {51, 0, 1, 2, 9}, {34, 0, 1, 2, -1}, {37, 0, 1, 2, 0},
                               {40, 0, 1, 2, 2}, {41, 0, 8, 2, 3}, {39, 0, 8, 2, 2},  {23, 0, 1, 2, -8}};
    for (const auto& c : cases)
        EXPECT_EQ(degreeFromPitch(c.pitch, c.key, c.scale, c.octave), c.degree)
            << c.pitch << " in " << c.scale;
}
