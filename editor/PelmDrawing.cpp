/*
 * Draws the hand-drawn outlines. Hashed lattice values, smoothed between integer points, give a
 * seeded noise that pushes the points along each edge of a rectangle sideways. One shared 1-pixel
 * hairline strokes both these outlines and the diamonds. Rectangles can also be inset by half a
 * pixel so that 1-pixel lines land on whole pixels.
 */
#include "Pelm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// Hashed lattice value in -1..1; unsigned arithmetic so the wrap-around is defined.
float latticeValue(int k, int seed)
{
    uint32_t x = static_cast<uint32_t>(k) * 668265263u + static_cast<uint32_t>(seed) * 374761393u;
    x ^= x >> 13;
    x *= 1274126177u;
    // Folds the hash's two 16-bit halves into 0..65535 and maps that onto -1..1.
    return static_cast<float>((x & 0xffffu) ^ (x >> 16)) / 32767.5f - 1.0f;
}

const juce::PathStrokeType hairline(1.0f);

} // namespace

namespace Pelm
{

juce::Rectangle<float> insetHalfPixel(juce::Rectangle<float> r)
{
    // Widths and heights under 1 pixel clamp to 0 instead of going negative.
    return {r.getX() + 0.5f, r.getY() + 0.5f, std::max(0.0f, r.getWidth() - 1.0f),
            std::max(0.0f, r.getHeight() - 1.0f)};
}

juce::Rectangle<float> insetHalfPixel(const juce::Component& c)
{
    return insetHalfPixel(c.getLocalBounds().toFloat());
}

float noise(float t, int seed)
{
    const float i = std::floor(t);
    const float f = t - i;
    // Smoothstep weight, with zero slope at each lattice point. For t = 2.25, f = 0.25 and s ≈
    // 0.156, so the result lies 15.6 % of the way from lattice 2's value to lattice 3's.
    const float s = f * f * (3.0f - 2.0f * f);
    const int k = static_cast<int>(i);
    const float a = latticeValue(k, seed);
    return a + s * (latticeValue(k + 1, seed) - a);
}

void drawDiamond(juce::Graphics& g, juce::Rectangle<float> r, bool filled, juce::Colour colour)
{
    juce::Path diamond;
    diamond.addQuadrilateral(r.getCentreX(), r.getY(), r.getRight(), r.getCentreY(), r.getCentreX(),
                             r.getBottom(), r.getX(), r.getCentreY());
    g.setColour(colour);
    if (filled)
        g.fillPath(diamond);
    else
        g.strokePath(diamond, hairline);
}

juce::Path wobblyRect(juce::Rectangle<float> r, int seed, float amplitude)
{
    const juce::Point<float> corners[] = {r.getTopLeft(), r.getTopRight(), r.getBottomRight(),
                                          r.getBottomLeft()};

    juce::Path path;
    path.setUsingNonZeroWinding(true);
    int pointIndex = 0;

    for (int edge = 0; edge < 4; ++edge)
    {
        const auto p0 = corners[edge];
        const auto p1 = corners[(edge + 1) % 4];
        const float len = std::hypot(p1.x - p0.x, p1.y - p0.y);
        // Roughly one segment per 14 pixels, never fewer than 2: a 100-pixel edge gets 7 segments
        // and 6 shifted interior points.
        const int segments = std::max(2, static_cast<int>(len / 14.0f));
        // A zero-length edge has no direction; its points then sit on the corner unshifted.
        const auto dir = len > 0.0f ? (p1 - p0) / len : juce::Point<float>();

        if (edge == 0)
            path.startNewSubPath(p0);
        else
            path.lineTo(p0);

        for (int j = 1; j < segments; ++j)
        {
            const auto q = p0 + dir * ((static_cast<float>(j) / static_cast<float>(segments)) * len);
            const float v = amplitude * noise(static_cast<float>(pointIndex + j) * 0.9f, seed);
            // Each interior point moves along the edge's normal (dir turned a quarter turn); the
            // corners themselves are added unshifted.
            path.lineTo(q.x - v * dir.y, q.y + v * dir.x);
        }
        // The running index lets the noise continue from edge to edge, so each edge does not
        // repeat the same pattern.
        pointIndex += segments;
    }

    path.closeSubPath();
    return path;
}

void strokeEdge(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, int seed, float amplitude)
{
    g.setColour(colour);
    g.strokePath(wobblyRect(r, seed, amplitude), hairline);
}

} // namespace Pelm
