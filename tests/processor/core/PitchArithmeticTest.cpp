/*
 * Checks that floorDiv rounds toward minus infinity, unlike C++ division: -1 / 7 gives -1, not 0,
 * and 5 / -2 gives -3, not -2.
 */
#include "PitchArithmetic.h"

#include <gtest/gtest.h>

TEST(PitchArithmetic, FloorDivRoundsTowardMinusInfinity)
{
    struct DivisionCase
    {
        int32_t value, divisor, quotient;
    };
    const DivisionCase cases[] = {{7, 7, 1},   {6, 7, 0},   {0, 7, 0},     {-1, 7, -1}, {-7, 7, -1},
                                  {-8, 7, -2}, {13, 12, 1}, {-13, 12, -2}, {5, -2, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(floorDiv(c.value, c.divisor), c.quotient) << c.value << " / " << c.divisor;
}
