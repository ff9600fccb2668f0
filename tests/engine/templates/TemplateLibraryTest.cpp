/*
 * Checks the template tables directly: each genre's pool size and which constants sit in its key
 * slots, constants shared across pools, and the fallback pool for out-of-range genres. It also
 * checks the parsed hit rows and pitch hints and the stored lengths and velocities. allTemplates
 * removes duplicates by address, so a shared constant counts once. hitRow prints a template as x
 * for a hit, g for a ghost and . for anything else, and that row doubles as the failure message.
 */
#include "templates/TemplateLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace BasslineGen
{
namespace
{

std::vector<const PatternTemplate*> allTemplates()
{
    // A set of pointers drops templates that appear in several pools, and the result comes out in
    // address order rather than pool order.
    std::set<const PatternTemplate*> unique;
    for (int genre = 0; genre < kNumGenres; ++genre)
    {
        const TemplatePool pool = templatePool(static_cast<Genre>(genre));
        for (int32_t slot = 0; slot < pool.size; ++slot)
            unique.insert(&pool[slot]);
    }
    return {unique.begin(), unique.end()};
}

int hitCount(const PatternTemplate& figure, uint8_t kind)
{
    int count = 0;
    for (uint8_t hit : figure.hits)
        count += hit == kind ? 1 : 0;
    return count;
}

std::string hitRow(const PatternTemplate& figure)
{
    std::string row;
    for (uint8_t hit : figure.hits)
        row += hit == kHit ? 'x' : hit == kGhostHit ? 'g' : '.';
    return row;
}

TEST(TemplateLibrary, PoolsHaveTheirSizesAndKeySlots)
{
    // The pools hold 111 slots in all; the three constants Techno shares with TechHouse bring that
    // down to the 108 distinct templates counted later.
    const int32_t sizes[kNumGenres] = {15, 15, 15, 15, 15, 12, 12, 12};
    for (int genre = 0; genre < kNumGenres; ++genre)
        EXPECT_EQ(templatePool(static_cast<Genre>(genre)).size, sizes[genre]) << "genre " << genre;

    struct Slot
    {
        Genre genre;
        int32_t slot;
        const PatternTemplate* figure;
    };
    // Slots are compared by address, so each pool must refer to the named constants themselves.
    const Slot slots[] = {
        {DeepHouse, 0, &dh_classicOffbeat},  {DeepHouse, 14, &dh_m1Bounce},
        {TechHouse, 0, &th_drivingOffbeat},  {TechHouse, 14, &th_bounceDrop},
        {BassHouse, 0, &bh_proSyncopated},   {BassHouse, 14, &bh_fiveRoll},
        {AfroLatinHouse, 0, &al_sonClave32}, {AfroLatinHouse, 14, &al_baiao},
        {Techno, 0, &tn_warehouse8},         {Techno, 12, &tn_acidWalk},
        {MelodicProgHouse, 0, &mp_rolling8}, {MelodicProgHouse, 11, &mp_cinematicRise},
        {UKGarage2Step, 0, &ukg_twoStepSub}, {UKGarage2Step, 11, &ukg_wobbleLow},
        {ElectroHouse, 0, &eh_sawPulse},     {ElectroHouse, 11, &eh_dropRiff},
    };
    for (const Slot& s : slots)
        EXPECT_EQ(&templatePool(s.genre)[s.slot], s.figure) << "genre " << s.genre << " slot " << s.slot;
}

TEST(TemplateLibrary, TechnoSharesThreeTechHouseConstants)
{
    const TemplatePool techno = templatePool(Techno);
    const TemplatePool techHouse = templatePool(TechHouse);
    // th_gridDrive sits at a different slot in each of the two pools.
    EXPECT_EQ(&techno[3], &th_gridDrive);
    EXPECT_EQ(&techHouse[11], &th_gridDrive);
    EXPECT_EQ(&techno[7], &techHouse[3]);
    EXPECT_EQ(&techno[7], &th_rolling16);
    EXPECT_EQ(&techno[14], &techHouse[8]);
    EXPECT_EQ(&techno[14], &th_mechanical);
    EXPECT_EQ(allTemplates().size(), 108u);
}

TEST(TemplateLibrary, UnknownGenreGetsTheClassicOffbeatAlone)
{
    // Both a genre past the last and a negative one fall back to a pool of one slot.
    for (const int genre : {8, 9, -1})
    {
        const TemplatePool pool = templatePool(static_cast<Genre>(genre));
        ASSERT_EQ(pool.size, 1) << "genre " << genre;
        EXPECT_EQ(&pool[0], &dh_classicOffbeat);
    }
}

TEST(TemplateLibrary, RowsParseIntoHitsAndHints)
{
    // Every step without a hit stores hint -1, and the hit steps carry 0, 7, 2, 0, 0, 4, 8 and 1.
    EXPECT_EQ(hitRow(tn_acidWalk), "x.x...xxx.x.x..x");
    const std::array<int8_t, kStepsPerBar> acidHints = {0, -1, 7, -1, -1, -1, 2,  0,
                                                        0, -1, 4, -1, 8,  -1, -1, 1};
    EXPECT_EQ(tn_acidWalk.pitchHint, acidHints);
    EXPECT_EQ(hitRow(th_staccatoBounce), ".gx..gx..gx..gx.");
    EXPECT_EQ(hitRow(ukg_organStab), "..x..gx...x..gx.");
}

TEST(TemplateLibrary, HitCountsAtTheExtremes)
{
    // Counting everything that is not kNoHit includes ghosts, so tn_rumble, which stores ghosts,
    // still counts as full.
    for (const PatternTemplate* full : {&th_rolling16, &mp_driving16, &tn_rumble})
        EXPECT_EQ(16 - hitCount(*full, kNoHit), 16);
    for (const PatternTemplate* sparse : {&dh_minimalDeep, &tn_subHalf})
        EXPECT_EQ(16 - hitCount(*sparse, kNoHit), 2);
}

TEST(TemplateLibrary, OnlyTheNamedTemplatesStoreGhosts)
{
    const std::set<const PatternTemplate*> withGhosts = {&dh_soulfulPulse, &th_staccatoBounce, &tn_rumble,
                                                         &ukg_bumpyRide,   &ukg_organStab,     &ukg_subSwell,
                                                         &ukg_skippyGhost};
    // The check runs both ways: every template in the set stores a ghost, and no template outside
    // it does.
    for (const PatternTemplate* figure : allTemplates())
        EXPECT_EQ(hitCount(*figure, kGhostHit) > 0, withGhosts.count(figure) == 1) << hitRow(*figure);
}

TEST(TemplateLibrary, HandSetValuesAreStoredAsWritten)
{
    struct Value
    {
        const PatternTemplate* figure;
        size_t step;
        float length;
        float velocity;
    };
    // Exact equality works because each value is compared with the same float literal it was
    // stored from, and that includes the zeros.
    const Value values[] = {
        {&dh_classicOffbeat, 11, 2.0f, 0.79f}, {&dh_soulfulPulse, 15, 0.5f, 0.4f},
        {&th_staccatoBounce, 13, 0.3f, 0.33f}, {&bh_halftimeGrowl, 4, 0.8f, 0.0f},
        {&bh_halftimeGrowl, 15, 0.8f, 0.65f},  {&bh_fiveRoll, 4, 2.0f, 0.78f},
        {&bh_fiveRoll, 5, 0.0f, 0.0f},         {&bh_fiveRoll, 8, 1.0f, 0.82f},
        {&tn_rumble, 15, 0.4f, 0.32f},         {&tn_acidWalk, 7, 0.5f, 0.55f},
        {&mp_arpSkeleton, 14, 0.8f, 0.72f},    {&mp_pluckHold, 4, 1.0f, 0.0f},
        {&mp_pluckHold, 0, 3.0f, 0.82f},       {&mp_pluckHold, 1, 0.0f, 0.0f},
    };
    for (const Value& v : values)
    {
        EXPECT_EQ(v.figure->length[v.step], v.length) << hitRow(*v.figure) << " step " << v.step;
        EXPECT_EQ(v.figure->velocity[v.step], v.velocity) << hitRow(*v.figure) << " step " << v.step;
    }
}

// The engine's defaults apply only where nothing is stored; every other note must store usable values.
TEST(TemplateLibrary, StoredValuesStayInTheirRanges)
{
    int notes = 0;
    int typicalLengths = 0;
    int typicalVelocities = 0;
    int bare = 0;
    for (const PatternTemplate* figure : allTemplates())
    {
        for (size_t step = 0; step < kStepsPerBar; ++step)
        {
            const float length = figure->length[step];
            const float velocity = figure->velocity[step];
            EXPECT_GE(figure->pitchHint[step], -1);
            EXPECT_LE(figure->pitchHint[step], 9);
            // Ghost steps must store their own short, quiet values.
            if (figure->hits[step] == kGhostHit)
            {
                EXPECT_TRUE(length >= 0.3f && length <= 0.5f) << hitRow(*figure) << " step " << step;
                EXPECT_TRUE(velocity >= 0.28f && velocity <= 0.4f) << hitRow(*figure) << " step " << step;
            }
            else if (figure->hits[step] == kHit)
            {
                // A hit that stores nothing in both fields takes the engine's defaults, so it is
                // counted apart and skips the range checks.
                if (length <= kNoStoredValue && velocity <= kNoStoredValue)
                {
                    ++bare;
                    continue;
                }
                ++notes;
                EXPECT_TRUE(length >= 0.4f && length <= 5.0f) << hitRow(*figure) << " step " << step;
                EXPECT_TRUE(velocity >= 0.11f && velocity <= 0.92f) << hitRow(*figure) << " step " << step;
                typicalLengths += length >= 0.5f && length <= 2.0f ? 1 : 0;
                typicalVelocities += velocity >= 0.7f && velocity <= 0.9f ? 1 : 0;
            }
            else
            {
                // Any other code must not be above kGhostHit.
                EXPECT_LE(figure->hits[step], kGhostHit);
            }
        }
    }
    EXPECT_EQ(bare, 1) << "only bh_fiveRoll's step 5 stores nothing";
    EXPECT_EQ(bh_fiveRoll.hits[5], kHit);
    // At least 90% of stored notes have lengths from 0.5 to 2, and at least 80% have velocities
    // from 0.7 to 0.9.
    EXPECT_GE(typicalLengths * 10, notes * 9);
    EXPECT_GE(typicalVelocities * 5, notes * 4);
}

} // namespace
} // namespace BasslineGen
