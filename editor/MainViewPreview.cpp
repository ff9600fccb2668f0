/*
 * Draws the pattern preview: a heading with a legend, and a panel holding a beat grid, note bars
 * and hatched locked bars, plus glow, embers, sweep and flash when animated. The inner layers are
 * clipped to previewArea inside a saved state, so only the wobbly border reaches outside the
 * panel. A bar has 16 steps, and x positions are fractions of the panel width. Several layers test
 * clipRegionIntersects first, so a partial repaint skips work outside its band. The stroked edge
 * is cached and rebuilt only when the pixel scale or the panel area changes.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

#include <algorithm>

using MainView = TolvaneAudioProcessorEditor::MainView;
using namespace Palette;

void MainView::paintPreview(juce::Graphics& g, int bars, bool animated)
{
    paintPreviewHeading(g, bars);
    paintPreviewPanel(g, bars, animated);
}

void MainView::paintPreviewPanel(juce::Graphics& g, int bars, bool animated)
{
    // bars must be at least 1, because steps divides the panel width.
    const int steps = 16 * bars;
    const auto area = previewArea.toFloat();
    g.setColour(juce::Colour(kPanel));
    g.fillRect(area);

    {
        const juce::Graphics::ScopedSaveState clipped(g);
        g.reduceClipRegion(previewArea);

        if (animated)
            paintGlow(g);

        // A line every 4 steps, brighter on bar lines, starting at 4 so none falls on the left
        // edge. For example, 2 bars give lines at 4..28, with the one at 16 brighter.
        for (int i = 4; i < steps; i += 4)
        {
            g.setColour(juce::Colour(i % 16 == 0 ? withAlpha(kCream, 0x1f) : withAlpha(kCream, 0x0b)));
            g.fillRect(area.getX() + static_cast<float>(i) * area.getWidth() / static_cast<float>(steps),
                       area.getY(), 1.0f, area.getHeight());
        }

        if (!previewNotes.empty())
            paintNotes(g, previewNotes, steps);
        paintLockedBars(g, bars);
        if (animated)
            paintEmbers(g);

        // Only the text's own line is tested against the clip: laying the text out is the costly part.
        if (previewNotes.empty() && g.clipRegionIntersects(previewArea.withSizeKeepingCentre(
                                        previewArea.getWidth(), std::min(previewArea.getHeight(), 32))))
        {
            g.setColour(Pelm::ink40);
            Pelm::drawText(g, juce::String::fromUTF8("PRESS ⚒ GENERATE TO SMELVE A PATTERN"),
                           Pelm::mono(12.0f, 500).withExtraKerningFactor(0.2f), area,
                           juce::Justification::centred);
        }

        if (animated && sweepT < 1.0f)
            paintSweep(g);
        if (animated && flashT < 1.0f)
            paintFlash(g);
    }

    // The wobbly edge stays within a few pixels of the panel's border, even at half scale.
    if (previewArea.reduced(5).contains(g.getClipBounds()))
        return;
    g.setColour(juce::Colour(withAlpha(kCream, 0x38)));
    g.fillPath(previewEdgeStroke(g));
}

const juce::Path& MainView::previewEdgeStroke(juce::Graphics& g)
{
    // Stroked as strokePath would stroke it, so the cached outline fills the very same pixels.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto edge = Pelm::insetHalfPixel(previewArea.toFloat());
    if (edgeStroke.isEmpty() || edgeStrokePixelScale != pixelScale || edgeStrokeArea != previewArea)
    {
        edgeStroke.clear();
        // Passes the physical pixel scale as the flattening scale, as strokePath would.
        juce::PathStrokeType(1.0f).createStrokedPath(edgeStroke, Pelm::wobblyRect(edge, 77, 1.2f), {},
                                                     pixelScale);
        edgeStrokePixelScale = pixelScale;
        edgeStrokeArea = previewArea;
    }
    return edgeStroke;
}

void MainView::paintPreviewHeading(juce::Graphics& g, int bars)
{
    const auto header = previewHeaderArea.toFloat();
    g.setColour(juce::Colour(kLilac));
    Pelm::drawText(g, "// PATTERN PREVIEW", Pelm::mono(10.0f, 600).withExtraKerningFactor(0.26f), header,
                   juce::Justification::centredLeft);

    // Uses "BAR" for one bar and "BARS" otherwise.
    const auto legend = juce::String(bars) + (bars == 1 ? " BAR" : " BARS") +
                        juce::String::fromUTF8(" · 16TH GRID · ▮ NOTE · ▶ SLIDE · TALLER = LOUDER");
    g.setColour(juce::Colour(kMuted));
    Pelm::drawText(g, legend, Pelm::mono(9.5f, 500).withExtraKerningFactor(0.14f), header,
                   juce::Justification::centredRight);
}

void MainView::paintNotes(juce::Graphics& g, const BasslineGen::Pattern& notes, int steps)
{
    const auto area = previewArea.toFloat();
    const float stepWidth = area.getWidth() / static_cast<float>(steps);

    // The caller checks for an empty pattern. If it were empty, min 127 and max 0 would still give
    // a span of 1.
    int minPitch = 127;
    int maxPitch = 0;
    for (const auto& note : notes)
    {
        minPitch = std::min(minPitch, note.pitch);
        maxPitch = std::max(maxPitch, note.pitch);
    }
    // Two semitones of air above and below the used range.
    const float span = static_cast<float>(std::max(1, maxPitch - minPitch + 4));

    for (const auto& note : notes)
    {
        // Notes past the grid, such as those from a longer pattern, are not drawn.
        if (note.step >= steps)
            continue;

        const float v = note.velocity;
        const float left = area.getX() + static_cast<float>(note.step) * stepWidth;
        // The width keeps a 2 px gap between notes but never goes below 4 px.
        const float width = std::max(4.0f, note.length * stepWidth - 2.0f);
        // Heights run from 8 px at velocity 0 to 19 px at velocity 1.
        const float height = 11.0f * v + 8.0f;
        // For pitches 36..48 the span is 16. Pitch 36 gives 2/16 × 0.62 + 0.08 ≈ 0.16 of the
        // height, and pitch 48 gives ≈ 0.62.
        const float f = static_cast<float>(note.pitch - (minPitch - 2)) / span * 0.62f + 0.08f;
        const float top = area.getBottom() - f * area.getHeight() - height;

        // The halo reaches 1.5 px beyond the note at velocity 0 and 4 px at velocity 1.
        const float grow = 2.5f * v + 1.5f;
        const juce::Rectangle<float> halo{left - grow, top - grow, std::max(0.0f, width + 2.0f * grow),
                                          std::max(0.0f, height + 2.0f * grow)};
        // Expanded by 1 px to cover anti-aliased edges before skipping a note outside the clip.
        if (!g.clipRegionIntersects(halo.getSmallestIntegerContainer().expanded(1)))
            continue;
        g.setColour(Pelm::tinted(kAmber, (0.35f * v + 0.2f) * 0.3f));
        g.fillRect(halo);

        const float bodyAlpha = 0.28f * v + 0.72f;
        g.setGradientFill(juce::ColourGradient(Pelm::tinted(kAmber, bodyAlpha), left, top,
                                               Pelm::tinted(kPink, bodyAlpha), left, top + 0.85f * height,
                                               false));
        // The arrow's point is 7 px long, so it is drawn only on notes wider than 9 px.
        if (note.slide && width > 9.0f)
        {
            juce::Path arrow;
            arrow.startNewSubPath(left, top);
            arrow.lineTo(left + width - 7.0f, top);
            arrow.lineTo(left + width, top + height / 2.0f);
            arrow.lineTo(left + width - 7.0f, top + height);
            arrow.lineTo(left, top + height);
            arrow.closeSubPath();
            g.fillPath(arrow);
        }
        else
        {
            g.fillRect(left, top, width, height);
        }
    }
}

void MainView::paintLockedBars(juce::Graphics& g, int bars)
{
    const auto area = previewArea.toFloat();
    const float barWidth = area.getWidth() / static_cast<float>(bars);
    const auto badgeFont = Pelm::mono(8.5f, 500).withExtraKerningFactor(0.24f);
    // 28 px more than the text leaves room for the diamond and padding; the text starts 16 px in.
    const float badgeWidth = Pelm::textWidth(badgeFont, "LOCKED") + 28.0f;

    // Also stops at kMaxBars, the size of barLocks.
    for (int b = 0; b < bars && b < BasslineGen::kMaxBars; ++b)
    {
        if (!processor.barLocks[static_cast<size_t>(b)].load())
            continue;
        const float bx = area.getX() + static_cast<float>(b) * area.getWidth() / static_cast<float>(bars);
        const juce::Rectangle<float> bar{bx, area.getY(), barWidth, area.getHeight()};
        if (!g.clipRegionIntersects(bar.getSmallestIntegerContainer().expanded(1)))
            continue;

        {
            const juce::Graphics::ScopedSaveState hatchClip(g);
            g.reduceClipRegion(juce::roundToInt(bx), juce::roundToInt(area.getY()),
                               juce::roundToInt(barWidth), juce::roundToInt(area.getHeight()));
            g.setColour(juce::Colour(withAlpha(kCream, 0x0d)));
            for (float o = -area.getHeight(); o < barWidth + area.getHeight(); o += 12.0f)
                g.drawLine(bx + o, area.getBottom(), bx + o + area.getHeight(), area.getY(), 6.0f);
        }

        g.setColour(juce::Colour(withAlpha(kAmber, 0x66)));
        g.fillRect(bx, area.getY(), 1.0f, area.getHeight());
        g.fillRect(bx + barWidth - 1.0f, area.getY(), 1.0f, area.getHeight());

        const juce::Rectangle<float> badge{bx + barWidth / 2.0f - badgeWidth / 2.0f, area.getY() + 6.0f,
                                           badgeWidth, 15.0f};
        // Only the badge is skipped when it lies outside the clip; the hatch and edges are already
        // drawn.
        if (!g.clipRegionIntersects(badge.getSmallestIntegerContainer().expanded(1)))
            continue;
        g.setColour(juce::Colour(withAlpha(kBackground, 0xb2)));
        g.fillRect(badge);
        g.setColour(juce::Colour(withAlpha(kAmber, 0x66)));
        g.drawRect(badge, 1.0f);
        Pelm::drawDiamond(g, {badge.getX() + 5.0f, area.getY() + 10.5f, 6.0f, 6.0f}, true,
                          juce::Colour(kAmber));
        g.setColour(juce::Colour(kAmber));
        Pelm::drawText(g, "LOCKED", badgeFont,
                       {badge.getX() + 16.0f, area.getY() + 6.0f, std::max(0.0f, badgeWidth - 16.0f), 15.0f},
                       juce::Justification::centredLeft);
    }
}
