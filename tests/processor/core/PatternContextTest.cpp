/*
 * Checks PatternMeta::isSeeded: true only for the template or style engine with a nonzero seed,
 * while engines 0, 3 and -1 stay unseeded even with seed 5.
 */
#include "PatternContext.h"

#include <gtest/gtest.h>

TEST(PatternMeta, OnlyAKnownEngineWithASeedIsSeeded)
{
    struct SeededCase
    {
        int32_t engine;
        uint32_t seed;
        bool seeded;
    };
    const SeededCase cases[] = {{BasslineGen::kTemplateEngine, 5, true},
                                {BasslineGen::kStyleEngine, 5, true},
                                {BasslineGen::kStyleEngine, 0, false},
                                {0, 5, false},
                                {3, 5, false},
                                {-1, 5, false}};
    for (const auto& c : cases)
    {
        PatternMeta meta;
        meta.engine = c.engine;
        meta.seed = c.seed;
        EXPECT_EQ(meta.isSeeded(), c.seeded) << c.engine << " " << c.seed;
    }
}
