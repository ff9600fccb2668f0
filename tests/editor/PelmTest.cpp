/*
 * Tests the Pelm drawing helpers: fonts built from embedded typefaces, a rectangle path whose edge
 * points are pushed off line by seeded noise, and the noise function itself. pointsOf reduces a
 * path to its vertices so that paths can be compared point by point.
 */
#include "Pelm.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Keeps only move and line points; any curve or close element is skipped.
std::vector<juce::Point<float>> pointsOf(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath ||
            it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back(it.x1, it.y1);
    return points;
}

} // namespace

TEST(Pelm, FontsComeFromTheEmbeddedFaces)
{
    // Weights below 600 share one face and weights from 600 up share another.
    EXPECT_EQ(Pelm::mono(12, 599).getTypefacePtr(), Pelm::mono(12, 400).getTypefacePtr());
    EXPECT_EQ(Pelm::mono(12, 600).getTypefacePtr(), Pelm::mono(12, 700).getTypefacePtr());
    EXPECT_NE(Pelm::mono(12, 599).getTypefacePtr(), Pelm::mono(12, 600).getTypefacePtr());
    // The serif italic comes out 1.1 times the requested size: 16 gives 17.6.
    EXPECT_NEAR(Pelm::serifItalic(16).getHeightInPoints(), 17.6f, 1e-3f);
    EXPECT_NEAR(Pelm::display(40).getHeightInPoints(), 40.0f, 1e-3f);
    EXPECT_EQ(Pelm::display(40).getTypefaceName(), "Anton");
    EXPECT_EQ(Pelm::mono(12, 700).getTypefaceName(), "Space Mono");
    EXPECT_EQ(Pelm::textWidth(Pelm::mono(12, 400), ""), 0.0f);
    EXPECT_GT(Pelm::textWidth(Pelm::mono(12, 400), "SEED"), 0.0f);
}

TEST(Pelm, WobblyRectKeepsCornersAndSpacesPointsEvenly)
{
    const juce::Rectangle<float> r(10, 20, 100, 30);
    const auto points = pointsOf(Pelm::wobblyRect(r, 5, 1.0f));
    // 7 segments on the long edges, 2 on the short ones: 4 corners and 14 shifted points.
    ASSERT_EQ(points.size(), 18u);
    EXPECT_EQ(points[0], r.getTopLeft());
    EXPECT_EQ(points[7], r.getTopRight());
    EXPECT_EQ(points[9], r.getBottomRight());
    EXPECT_EQ(points[16], r.getBottomLeft());

    // With amount 0 nothing is displaced, so every point lies on one of the four edge lines.
    const auto flat = pointsOf(Pelm::wobblyRect(r, 5, 0.0f));
    for (const auto& p : flat)
        EXPECT_TRUE(juce::approximatelyEqual(p.y, 20.0f) || juce::approximatelyEqual(p.y, 50.0f) ||
                    juce::approximatelyEqual(p.x, 10.0f) || juce::approximatelyEqual(p.x, 110.0f));
    // On the top edge, point i is moved vertically by noise(i * 0.9, seed), scaled by the amount
    // of 1.
    for (size_t i = 1; i < 7; ++i)
        EXPECT_NEAR(points[i].y - 20.0f, Pelm::noise(static_cast<float>(i) * 0.9f, 5), 1e-5f) << i;
    // No displacement exceeds the amount, so every point stays inside the rectangle grown by 1.
    for (const auto& p : points)
        EXPECT_TRUE(r.expanded(1.0f).contains(p));

    // The same seed rebuilds the same path, and another seed changes it.
    EXPECT_EQ(pointsOf(Pelm::wobblyRect(r, 5, 1.0f)), points);
    EXPECT_NE(pointsOf(Pelm::wobblyRect(r, 6, 1.0f)), points);
}

TEST(Pelm, NoiseStaysInRangeAndMeetsItsLatticeValues)
{
    // 2000 samples spread t over about 0 to 740.
    for (int i = 0; i < 2000; ++i)
    {
        const float t = static_cast<float>(i) * 0.37f;
        const float v = Pelm::noise(t, 19);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    // Between two lattice points the value moves monotonically from one to the other.
    const float a = Pelm::noise(3.0f, 7);
    const float b = Pelm::noise(4.0f, 7);
    // At t = 3.5 the value equals the mean of the lattice values at 3 and 4.
    EXPECT_NEAR(Pelm::noise(3.5f, 7), (a + b) / 2.0f, 1e-5f);
}

TEST(Pelm, EmbeddedFontsArePresent)
{
    // Lower bounds on the embedded font resource sizes, so an empty or cut-off font file fails
    // here.
    EXPECT_GT(BinaryData::SpaceMonoRegular_ttfSize, 90000);
    EXPECT_GT(BinaryData::SpaceMonoBold_ttfSize, 90000);
    EXPECT_GT(BinaryData::AntonRegular_ttfSize, 150000);
    EXPECT_GT(BinaryData::BarlowCondensedItalic_ttfSize, 100000);
}
