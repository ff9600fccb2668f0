/*
 * Tests the never-copy guard, which reads a bar only through its steps and degrees.
 * sortedFingerprintInput validates the pairs and sorts them. prepareSteps finds the whole-beat
 * rotations that give the smallest step sequence. readingKey folds those rotations and the degrees
 * into a key, and keyListed looks the key up. barBlocked applies the guard to one bar, and
 * windowBlocked applies it to windows that span two bars. The tests pin worked keys, the key's
 * indifference to transposition, octaves and beat shifts, input validation, which neighbours of a
 * listed figure match at each note count, and the windows across the bar line.
 */
#include "style/NeverCopy.h"
#include "style/StyleTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace BasslineGen::style
{
namespace
{

// One note as the guard sees it: its step in the sixteen-step bar and its scale degree.
struct Pair
{
    int step;
    int degree;
};

// Keeps the given order and fills length and velocity with 100 and no slide or ghost, so tests can
// feed unsorted bars and any other field values.
std::vector<AbstractNote> barOf(const std::vector<Pair>& pairs)
{
    std::vector<AbstractNote> bar;
    for (const Pair& p : pairs)
        bar.push_back({p.step, p.degree, 100, 100, false, false});
    return bar;
}

// The key of a bar of at least one distinct note, through the same steps as the guard.
uint32_t keyOf(const std::vector<Pair>& pairs)
{
    std::vector<int> steps, degrees;
    for (const Pair& p : pairs)
    {
        steps.push_back(p.step);
        degrees.push_back(p.degree);
    }
    // Sixteen slots are enough because sortedFingerprintInput rejects counts above 16, and the
    // EXPECT_TRUE fails the calling test if the pairs are unreadable.
    int sortedSteps[16];
    int sortedDegrees[16];
    const int n = static_cast<int>(pairs.size());
    EXPECT_TRUE(sortedFingerprintInput(steps.data(), degrees.data(), n, sortedSteps, sortedDegrees));
    PreparedSteps prepared;
    prepareSteps(sortedSteps, n, prepared);
    return readingKey(prepared, sortedDegrees);
}

// Listed figures of four, five, six and eight notes.
const std::vector<Pair> kThirdBounce = {{0, 0}, {2, 2}, {4, 0}, {12, 2}};
const std::vector<Pair> kLounge = {{0, 0}, {4, 0}, {7, 2}, {10, 4}, {14, 2}};
const std::vector<Pair> kJack = {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 2}, {14, 4}};
const std::vector<Pair> kBoogie = {{0, 0}, {2, 2}, {4, 4}, {6, 5}, {8, 6}, {10, 5}, {12, 4}, {14, 2}};

// Copies the pairs and drops one, giving a neighbour with one note fewer.
std::vector<Pair> without(std::vector<Pair> pairs, size_t index)
{
    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(index));
    return pairs;
}

std::vector<Pair> with(std::vector<Pair> pairs, Pair added)
{
    pairs.push_back(added);
    return pairs;
}

// Copies the pairs and sets one degree, used both for one-degree changes and for octave moves.
std::vector<Pair> changed(std::vector<Pair> pairs, size_t index, int degree)
{
    pairs[index].degree = degree;
    return pairs;
}

// ties counts the whole-beat rotations that reproduce the smallest step sequence, and order[t]
// lists the note indices in each tied rotation's reading order. Quarters on 0, 4, 8, 12 repeat
// under every beat shift, which gives four ties. Steps 0, 6, 8, 14 repeat only under a shift of 8,
// because a shift of 4 gives 2, 4, 10, 12.
TEST(NeverCopy, PreparedStepsOfWorkedRhythms)
{
    const int quarters[] = {0, 4, 8, 12};
    PreparedSteps p;
    prepareSteps(quarters, 4, p);
    EXPECT_EQ(p.count, 4);
    ASSERT_EQ(p.ties, 4);
    EXPECT_EQ(p.hash, 0xd4c1d32f43a53f53ull);
    const uint8_t orders[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(p.minSteps[i], quarters[i]);
            EXPECT_EQ(p.order[t][i], orders[t][i]) << t << " " << i;
        }

    const int halves[] = {0, 6, 8, 14};
    prepareSteps(halves, 4, p);
    ASSERT_EQ(p.ties, 2);
    const uint8_t halfOrders[2][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.order[t][i], halfOrders[t][i]);

    // The smallest rotation of 3, 9, 13 is the cut at 8: 9 - 8, 13 - 8, 3 + 8.
    const int odd[] = {3, 9, 13};
    prepareSteps(odd, 3, p);
    EXPECT_EQ(p.ties, 1);
    const uint8_t rotated[] = {1, 5, 11};
    const uint8_t rotatedOrder[] = {1, 2, 0};
    EXPECT_TRUE(std::equal(rotated, rotated + 3, p.minSteps));
    EXPECT_TRUE(std::equal(rotatedOrder, rotatedOrder + 3, p.order[0]));

    int all[16];
    for (int s = 0; s < 16; ++s)
        all[s] = s;
    // With every step filled, all four beat shifts tie and minSteps is the identity.
    prepareSteps(all, 16, p);
    EXPECT_EQ(p.ties, 4);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(p.minSteps[s], s);
}

// Quarter notes alternating degrees 0 and 4 give a key that is not listed. The listed four-note
// figure gives one key whether it starts on degree 0, 2 or 4.
TEST(NeverCopy, WorkedKeys)
{
    EXPECT_EQ(keyOf({{0, 0}, {4, 4}, {8, 0}, {12, 4}}), 2945288u);
    EXPECT_FALSE(keyListed(2945288u));
    for (const int base : {0, 2, 4})
        EXPECT_EQ(keyOf({{0, base}, {2, base + 2}, {4, base}, {12, base + 2}}), 247284138u) << base;
    EXPECT_TRUE(keyListed(247284138u));
}

// The key must hold when every degree moves by the same amount, when one degree moves by a
// multiple of 7, or when all steps rotate by whole beats, wrapping modulo 16.
TEST(NeverCopy, KeyIgnoresTranspositionOctavesAndBeatShifts)
{
    const std::vector<Pair> riff = {{0, 0}, {3, 2}, {5, -1}, {6, 4}, {9, 0}, {11, 6}, {14, 3}};
    const uint32_t key = keyOf(riff);

    std::vector<std::vector<Pair>> variants;
    for (const int shift : {1, 3, -5, 13})
    {
        std::vector<Pair> moved = riff;
        for (Pair& p : moved)
            p.degree += shift;
        variants.push_back(moved);
    }
    for (size_t i = 0; i < riff.size(); ++i)
        for (const int octave : {7, -7, 14})
            variants.push_back(changed(riff, i, riff[i].degree + octave));
    for (const int beats : {4, 8, 12})
    {
        std::vector<Pair> rotated = riff;
        for (Pair& p : rotated)
            p.step = (p.step + beats) % 16;
        variants.push_back(rotated);
    }
    for (const auto& variant : variants)
        EXPECT_EQ(keyOf(variant), key);

    // A shift by a step that is not a whole beat is a different rhythm.
    std::vector<Pair> nudged = riff;
    for (Pair& p : nudged)
        p.step = (p.step + 2) % 16;
    EXPECT_NE(keyOf(nudged), key);
}

// Degrees are reduced into 0..6, so -1 becomes 6, 7 becomes 0 and -8 becomes 6. The sorted output
// is written even when the call returns false.
TEST(NeverCopy, InputIsReducedSortedAndValidated)
{
    const int steps[] = {9, 2, 2, 15};
    const int degrees[] = {-1, 7, -8, 3};
    int outSteps[16];
    int outDegrees[16];
    // Equal steps sort by reduced degree, then fail as a bar: 2 (0), 2 (6), 9 (6), 15 (3).
    EXPECT_FALSE(sortedFingerprintInput(steps, degrees, 4, outSteps, outDegrees));
    const int sortedSteps[] = {2, 2, 9, 15};
    const int sortedDegrees[] = {0, 6, 6, 3};
    EXPECT_TRUE(std::equal(sortedSteps, sortedSteps + 4, outSteps));
    EXPECT_TRUE(std::equal(sortedDegrees, sortedDegrees + 4, outDegrees));

    // A single note and an empty input are both accepted.
    EXPECT_TRUE(sortedFingerprintInput(steps + 1, degrees + 1, 1, outSteps, outDegrees));
    EXPECT_TRUE(sortedFingerprintInput(steps, degrees, 0, outSteps, outDegrees));

    // A step outside 0..15, whether 16 or -1, rejects the whole input.
    const int outside[] = {3, 16};
    const int below[] = {-1, 3};
    EXPECT_FALSE(sortedFingerprintInput(outside, degrees, 2, outSteps, outDegrees));
    EXPECT_FALSE(sortedFingerprintInput(below, degrees, 2, outSteps, outDegrees));

    // A count above 16 or below 0 is rejected before anything is written, which the untouched 99s
    // confirm.
    int many[17] = {};
    int untouched[16];
    std::fill(untouched, untouched + 16, 99);
    EXPECT_FALSE(sortedFingerprintInput(many, many, 17, untouched, untouched));
    EXPECT_FALSE(sortedFingerprintInput(many, many, -1, untouched, untouched));
    EXPECT_TRUE(std::all_of(untouched, untouched + 16, [](int v) { return v == 99; }));
}

// As the cases show: three notes never match and four notes match only the exact figure. Five
// notes match insertions but not removals or degree changes. Six notes match degree changes but
// not removals. Seven match removals and insertions, eight match degree changes, and nine match
// removals. The last two cases differ only by a transposition, so they share one key.
TEST(NeverCopy, WhichNeighboursAreTestedDependsOnTheNoteCount)
{
    struct Case
    {
        std::string what;
        std::vector<Pair> bar;
        bool blocked;
    };
    const Case cases[] = {
        {"no bar of three notes", without(kThirdBounce, 3), false},
        {"four notes: the bar itself", kThirdBounce, true},
        {"four notes: no degree changes", changed(kThirdBounce, 3, 3), false},
        {"five notes: no removals", with(kThirdBounce, {8, 0}), false},
        {"five notes: insertions", without(kJack, 3), true},
        {"five notes: no degree changes", changed(kLounge, 2, 3), false},
        {"six notes: degree changes", changed(kJack, 5, 5), true},
        {"six notes: no removals", with(kLounge, {2, 1}), false},
        {"seven notes: removals", with(kJack, {15, 6}), true},
        {"seven notes: insertions", without(kBoogie, 2), true},
        {"nine notes: removals", with(kBoogie, {15, 1}), true},
        {"eight notes: degree changes", changed(kBoogie, 4, 0), true},
        {"pentatonic hearing of seconds", {{0, 0}, {2, 1}, {4, 0}, {12, 1}}, true},
        {"pentatonic hearing of sixths", {{0, 5}, {2, 6}, {4, 5}, {12, 6}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(barBlocked(barOf(c.bar)), c.blocked) << c.what;
}

// A bar the guard cannot fingerprint passes. That covers two notes on step 4, a step of 16 or -1,
// 17 notes and an empty bar.
TEST(NeverCopy, BarsTheGuardCannotReadAreNeverBlocked)
{
    ASSERT_TRUE(barBlocked(barOf(kThirdBounce)));
    EXPECT_FALSE(barBlocked(barOf(with(kThirdBounce, {4, 3}))));
    EXPECT_FALSE(barBlocked(barOf(with(kThirdBounce, {16, 0}))));
    EXPECT_FALSE(barBlocked(barOf(with(kThirdBounce, {-1, 0}))));

    std::vector<Pair> crowded = kBoogie;
    for (int s = 0; s < 9; ++s)
        crowded.push_back({2 * s + 1, 0});
    EXPECT_EQ(crowded.size(), 17u);
    EXPECT_FALSE(barBlocked(barOf(crowded)));
    EXPECT_FALSE(barBlocked({}));
}

// Length, velocity, slide and ghost are ignored. Reversing the notes changes nothing because the
// input is sorted by step first.
TEST(NeverCopy, OnlyStepsAndDegreesCount)
{
    std::vector<AbstractNote> bar = barOf(kLounge);
    for (AbstractNote& note : bar)
    {
        note.lenX100 = 37;
        note.velX127 = -1;
        note.slide = true;
        note.ghost = true;
    }
    std::reverse(bar.begin(), bar.end());
    EXPECT_TRUE(barBlocked(bar));
}

TEST(NeverCopy, WindowsAcrossTheBarLine)
{
    // Two empty bars give nothing to test.
    EXPECT_FALSE(windowBlocked({}, {}));

    // The four-note figure split over the bar line: steps 12, 14 | 0, 8 form the window at step 12.
    const std::vector<AbstractNote> left = barOf({{12, 0}, {14, 2}});
    const std::vector<AbstractNote> right = barOf({{0, 0}, {8, 2}});
    // The left argument is the earlier bar. Swapping the bars joins the notes in the other order,
    // which is no longer the figure.
    EXPECT_TRUE(windowBlocked(left, right));
    EXPECT_FALSE(windowBlocked(right, left));
    // Neither half is blocked on its own, so only the window across the bar line catches the
    // figure.
    EXPECT_FALSE(barBlocked(left) || barBlocked(right));

    // The same figure starting at step 4 of the left bar lies inside it: the window at 4 sees it too.
    EXPECT_TRUE(windowBlocked(barOf({{4, 0}, {6, 2}, {8, 0}}), barOf({{0, 2}})));

    // A window that gathers more than 16 notes is skipped, not cut down.
    std::vector<AbstractNote> crowdedLeft = left;
    // Fifteen extra notes on step 13 push the window at step 12 past 16 notes.
    for (int i = 0; i < 15; ++i)
        crowdedLeft.push_back({13, 3, 100, 100, false, false});
    EXPECT_FALSE(windowBlocked(crowdedLeft, right));
}

} // namespace
} // namespace BasslineGen::style
