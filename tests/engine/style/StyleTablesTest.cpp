/*
 * Checks the generated style tables the engine samples from. Pitch and cell weight rows total 4000
 * to 4199 with no zero entry, and each score row matches its weights as 64 times log2 of the
 * share. Prototype bars are well formed and not on the never-copy list. The never-copy keys are
 * strictly increasing and below 2^28. Genre defaults match the preset knob rows, every row the
 * engine picks from has weight, and kSemis follows the scales. A few fixed entries are pinned, so
 * any change that moves them fails.
 */
#include "style/StyleTables.h"
#include "PatternModel.h"
#include "style/NeverCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace BasslineGen::style
{
namespace
{

using namespace tables;

// The array reference keeps each sum tied to the table's real row length.
template <size_t N> int32_t rowSum(const int16_t (&row)[N])
{
    int32_t total = 0;
    for (const int16_t w : row)
        total += w;
    return total;
}

// A score term must be 64 * log2 of the weight's share wherever the weight is large enough to say so.
template <size_t N> void expectScoresMatchWeights(const int16_t (&weights)[N], const int16_t (&scores)[N])
{
    // Worked example: a weight of 1000 in a row of 4000 has a share of 1/4, so its score must lie
    // within 3 of 64 × -2 = -128.
    const double total = rowSum(weights);
    for (size_t i = 0; i < N; ++i)
    {
        EXPECT_LT(scores[i], 0);
        EXPECT_GE(scores[i], -1401);
        EXPECT_LE(scores[i], -16);
        if (weights[i] >= 20)
        {
            EXPECT_NEAR(64.0 * std::log2(weights[i] / total), scores[i], 3.0) << i;
        }
    }
}

TEST(StyleTables, PitchRowsAreFullDistributions)
{
    for (const auto& byClass : kPitchW)
        for (const auto& byState : byClass)
            for (const auto& row : byState)
            {
                // Every entry is at least 1, so no degree in any row is impossible.
                const int32_t total = rowSum(row);
                EXPECT_GE(total, 4000);
                EXPECT_LE(total, 4199);
                for (const int16_t w : row)
                    EXPECT_GE(w, 1);
            }
}

TEST(StyleTables, CellRowsAndScoresDescribeTheSameDistributions)
{
    for (int c = 0; c < kNumModelClasses; ++c)
    {
        SCOPED_TRACE(c);
        expectScoresMatchWeights(kCell0W[c], kCell0Ll[c]);
        for (int t = 0; t < kNumCellTransitions; ++t)
            for (int earlier = 0; earlier < kNumCells; ++earlier)
            {
                // The trace reads as transition t and earlier cell in one number.
                SCOPED_TRACE(t * 100 + earlier);
                const auto& row = kCellW[c][t][earlier];
                EXPECT_GE(rowSum(row), 4000);
                EXPECT_LE(rowSum(row), 4199);
                for (const int16_t w : row)
                    EXPECT_GE(w, 1);
                expectScoresMatchWeights(row, kCellLl[c][t][earlier]);
            }
    }
}

TEST(StyleTables, FixedRowsOfTheGeneratedTables)
{
    // Exact entries across the cell, score, pitch and prototype tables.
    const int16_t cell03[] = {869, 365, 8, 5, 810, 286, 7, 2, 510, 814, 257, 3, 148, 6, 2, 6};
    const int16_t cellLl32[] = {-86,  -178, -198, -609, -116, -386, -434, -481,
                                -533, -523, -484, -579, -534, -570, -588, -515};
    EXPECT_TRUE(std::equal(cell03, cell03 + 16, kCellW[3][0][1]));
    EXPECT_TRUE(std::equal(cellLl32, cellLl32 + 16, kCellLl[3][2][1]));
    EXPECT_EQ(kCellW[0][0][1][5], 1415);
    EXPECT_EQ(kCellLl[0][0][1][3], -668);

    const int16_t pitch3Over7[] = {1,  1, 1, 1,   1, 1, 1, 1, 2729, 1,   521, 8,
                                   24, 1, 1, 278, 1, 1, 1, 1, 1,    531, 1};
    EXPECT_TRUE(std::equal(pitch3Over7, pitch3Over7 + 23, kPitchW[3][15][3]));
    EXPECT_EQ(kPitchW[0][23][0][8], 1814);
    EXPECT_EQ(kPitchW[0][8][1][7], 1671);
    EXPECT_EQ(kPitchW[0][8][3][9], 1403);
    EXPECT_EQ(kPitchW[3][23][0][1], 44);

    // Bass House prototype 9: a drawn degree on step 5 with default length and velocity.
    EXPECT_EQ(kProtoHits[2][9][5], 1);
    EXPECT_EQ(kProtoK[2][9][5], kProtoSampledDegree);
    EXPECT_EQ(kProtoLenX100[2][9][5], 0);
    EXPECT_EQ(kProtoVelX127[2][9][5], 0);
    EXPECT_EQ(kProtoK[2][9][12], -7);
    // Deep House 1 ends on a ghost; Techno 3 alternates notes and ghosts; UK Garage 7 answers with a third.
    EXPECT_EQ(kProtoHits[0][1][15], 2);
    EXPECT_EQ(kProtoVelX127[0][1][15], 51);
    EXPECT_EQ(kProtoK[0][1][10], 6);
    for (int s = 0; s < 16; ++s)
    {
        EXPECT_EQ(kProtoHits[4][3][s], s % 2 == 0 ? 1 : 2);
        EXPECT_EQ(kProtoLenX100[4][3][s], s % 2 == 0 ? 50 : 40);
    }
    EXPECT_EQ(kProtoVelX127[4][3][14], 94);
    EXPECT_EQ(kProtoK[6][7][14], 3);
    EXPECT_EQ(kProtoLenX100[6][7][13], 40);
}

// For each step, hit 0 is empty, 1 is a note and 2 is a ghost. Empty steps carry all zeros and
// ghosts carry degree 0. Other degrees stay within -7..11 unless they are kProtoSampledDegree.
// Slots below kGenreNumProtos have notes and the rest have none.
TEST(StyleTables, PrototypesArePlayableBars)
{
    for (int g = 0; g < kNumGenres; ++g)
        for (int p = 0; p < kMaxProtos; ++p)
        {
            // Genre and prototype are traced in one number as g * 100 + p.
            SCOPED_TRACE(g * 100 + p);
            const bool used = p < kGenreNumProtos[g];
            int notes = 0;
            bool hasRoot = false;
            std::vector<AbstractNote> bar;
            for (int s = 0; s < 16; ++s)
            {
                const int hit = kProtoHits[g][p][s];
                const int degree = kProtoK[g][p][s];
                ASSERT_GE(hit, 0);
                ASSERT_LE(hit, 2);
                if (hit == 0)
                {
                    EXPECT_EQ(degree, 0);
                    EXPECT_EQ(kProtoLenX100[g][p][s], 0);
                    EXPECT_EQ(kProtoVelX127[g][p][s], 0);
                    continue;
                }
                ++notes;
                if (hit == 2)
                {
                    EXPECT_EQ(degree, 0);
                }
                else if (degree != kProtoSampledDegree)
                {
                    EXPECT_GE(degree, -7);
                    EXPECT_LE(degree, 11);
                }
                // The root requirement is met by a note, not a ghost, whose degree is a multiple
                // of 7 or is the sampled marker.
                hasRoot = hasRoot || (hit == 1 && (degree == kProtoSampledDegree || degree % 7 == 0));
                // For the never-copy check a sampled degree is read as 0.
                const int fixed = degree == kProtoSampledDegree ? 0 : degree;
                bar.push_back({s, fixed, 100, 100, false, hit == 2});
            }
            EXPECT_EQ(notes > 0, used);
            if (!used)
                continue;
            EXPECT_TRUE(hasRoot);
            // A genre's own figure must not sit on the never-copy list, or the engine would always reject it.
            EXPECT_FALSE(barBlocked(bar));
        }
}

// Strictly increasing order also rules out duplicates.
TEST(StyleTables, NeverCopyListIsSortedAndBounded)
{
    for (int i = 0; i < kNeverCopySize; ++i)
    {
        EXPECT_LT(kNeverCopy[i], 1u << 28);
        if (i > 0)
        {
            EXPECT_LT(kNeverCopy[i - 1], kNeverCopy[i]) << i;
        }
    }
    const uint32_t head[] = {403073, 485260, 575875, 641668, 641780, 767921};
    const uint32_t tail[] = {267706941, 267711491, 267804140, 268070420};
    EXPECT_TRUE(std::equal(head, head + 6, kNeverCopy));
    EXPECT_TRUE(std::equal(tail, tail + 4, kNeverCopy + kNeverCopySize - 4));
    EXPECT_TRUE(keyListed(247284138u));
    EXPECT_FALSE(keyListed(2945288u));
    EXPECT_TRUE(keyListed(kNeverCopy[0]));
    EXPECT_TRUE(keyListed(kNeverCopy[kNeverCopySize - 1]));
    // Keys just outside the first and last entries must not be found.
    EXPECT_FALSE(keyListed(kNeverCopy[0] - 1));
    EXPECT_FALSE(keyListed(kNeverCopy[kNeverCopySize - 1] + 1));
}

TEST(StyleTables, GenreDefaultsAreThePresetControls)
{
    // Preset rows: density 0, octaveSpread 4, noteLength 3, syncopation 7.
    for (int g = 0; g < kNumGenres; ++g)
    {
        // The preset table holds fractions, so multiplying by 100 and applying lround turns 0.45
        // into 45 to compare with the integer defaults.
        const auto percent = [g](int row)
        { return static_cast<int>(std::lround(kGenreKnobDefaults[row][g] * 100)); };
        EXPECT_EQ(kGenreDefaultDensity[g], percent(0));
        EXPECT_EQ(kGenreDefaultLenBias[g], percent(3));
        EXPECT_EQ(kGenreDefaultOctSpread[g], percent(4));
        EXPECT_EQ(kGenreDefaultSync[g], percent(7));
    }
}

// A genre's class weights have weight at every density index exactly when the genre has classes.
// Only the first kNumForms[c] forms weigh anything, and every form starts with label 0. Each other
// per-class row is nonzero, since pick returns -1 on a row with no weight.
TEST(StyleTables, EveryRowTheEnginePicksFromHasWeight)
{
    for (int g = 0; g < kNumGenres; ++g)
        for (int d = 0; d < kNumDensityIndices; ++d)
        {
            int32_t total = 0;
            for (int i = 0; i < kGenreNumClasses[g]; ++i)
                total += kGenreDensityClassW[g][d][i];
            EXPECT_EQ(total > 0, kGenreNumClasses[g] > 0) << g << " " << d;
        }
    for (int c = 0; c < kNumModelClasses; ++c)
    {
        for (int f = 0; f < kMaxForms; ++f)
        {
            EXPECT_EQ(kFormsW[c][f] > 0, f < kNumForms[c]) << c << " " << f;
            EXPECT_EQ(kForms[c][f][0], 0);
        }
        EXPECT_GT(rowSum(kArtW[c]), 0);
        EXPECT_GT(rowSum(kHalfEditsW[c]), 0);
        EXPECT_GT(rowSum(kHalfPosW[c]), 0);
        for (int pos = 0; pos < kNumSectionPositions; ++pos)
        {
            EXPECT_GT(rowSum(kVarTypeW[c][pos]), 0);
            EXPECT_GT(rowSum(kVarNRhythmW[c][pos]), 0);
            EXPECT_GT(rowSum(kVarNRepitchW[c][pos]), 0);
            EXPECT_GT(rowSum(kVarBeatRepitchW[c][pos]), 0);
            EXPECT_GT(rowSum(kVarBeatRhythmW[c][pos]), 0);
            EXPECT_GT(rowSum(kVarOpW[c][pos]), 0);
            EXPECT_GT(rowSum(kVarTransposeW[c][pos]), 0);
        }
    }
}

// Only seven-interval scales are compared directly. Minor pentatonic is stored as seven degrees
// with repeats, so degrees 1 and 2 sound the same, as do 4 and 5.
TEST(StyleTables, SemitonesFollowTheScales)
{
    for (int scale = 0; scale < kNumScales; ++scale)
    {
        const std::vector<int32_t> intervals = getScaleIntervals(static_cast<ScaleType>(scale));
        if (intervals.size() != 7)
            continue;
        EXPECT_TRUE(std::equal(intervals.begin(), intervals.end(), kSemis[scale])) << scale;
    }
    const int32_t pentatonic[] = {0, 3, 3, 5, 7, 7, 10};
    EXPECT_TRUE(std::equal(pentatonic, pentatonic + 7, kSemis[MinorPentatonic]));
}

} // namespace
} // namespace BasslineGen::style
