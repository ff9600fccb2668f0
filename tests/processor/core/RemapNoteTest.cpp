/*
 * Checks remapNote, which carries a pitch from one key, scale and octave to another by scale
 * degree. The cases cover unchanged contexts, notes outside the scale, key and scale changes, and
 * target octaves far outside the usual range.
 */
#include "RemapNote.h"

#include <gtest/gtest.h>

TEST(RemapNote, MovesByScaleDegree)
{
    struct RemapCase
    {
        int32_t pitch, sourceKey, sourceScale, sourceOctave, targetKey, targetScale, targetOctave, expected;
    };
    // With nothing changed, 61 (C#) in C major (scale 0) still comes back as 60, the scale note
    // below it. Target octaves -9 and 20 still give 27 and 94.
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
