#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

#include <cmath>
#include <vector>

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{
using namespace Palette;

struct Ember
{
    float xFraction;
    float drift;
    float size;
    float period;
    float offset;
    juce::uint32 colour;
};

constexpr Ember kEmbers[] = {
    {0.18f, -12.0f, 3.0f, 3.4f, 0.2f, kAmber},     {0.37f, 9.0f, 2.0f, 4.1f, 1.3f, 0xfff5793a},
    {0.56f, -7.0f, 3.0f, 3.7f, 2.2f, kPurple},     {0.72f, 14.0f, 2.0f, 4.5f, 0.8f, kAmber},
    {0.88f, -10.0f, 2.0f, 3.9f, 1.8f, 0xfff5793a},
};

// withAlpha rounds to the nearest byte but asserts outside 0..1, hence the clamp.
juce::Colour tinted(juce::uint32 argb, float alpha)
{
    return juce::Colour(argb).withAlpha(juce::jlimit(0.0f, 1.0f, alpha));
}

constexpr float kGlowRadius = 380.0f;
// The glow's last visible stop, as a fraction of its radius.
constexpr float kGlowEnd = 0.68f;

} // namespace

void MainView::paintPreview(juce::Graphics& g, int bars, bool animated)
{
    paintPreviewHeading(g, bars);
    paintPreviewPanel(g, bars, animated);
}

void MainView::paintPreviewPanel(juce::Graphics& g, int bars, bool animated)
{
    const int steps = 16 * bars;
    const auto area = previewArea.toFloat();
    g.setColour(juce::Colour(0xff0f070e));
    g.fillRect(area);

    {
        const juce::Graphics::ScopedSaveState clipped(g);
        g.reduceClipRegion(previewArea);

        if (animated)
            paintGlow(g);

        for (int i = 4; i < steps; i += 4)
        {
            g.setColour(juce::Colour(i % 16 == 0 ? 0x1ff7f3eb : 0x0bf7f3eb));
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
    g.setColour(juce::Colour(0x38f7f3eb));
    g.fillPath(previewEdgeStroke(g));
}

MainView::GlowLevels MainView::glowLevels() const
{
    // A slow breath, one cycle every four seconds of animation.
    const float breath =
        0.38f + 0.24f * (0.5f + 0.5f * static_cast<float>(
                                           std::sin(juce::MathConstants<double>::twoPi * 0.25 * animClock)));
    return {tinted(kPurple, 0.5f * breath).getAlpha(), tinted(kAmber, 0.14f * breath).getAlpha()};
}

void MainView::paintGlow(juce::Graphics& g)
{
    const auto area = previewArea.toFloat();
    const auto levels = glowLevels();
    const float cx = area.getCentreX();
    const float bottom = area.getBottom();
    juce::ColourGradient glow(Pelm::withAlphaByte(juce::Colour(kPurple), levels.centre), cx, bottom + 20.0f,
                              juce::Colour(0x008b4ec4), cx + kGlowRadius, bottom + 20.0f, true);
    glow.addColour(0.4, Pelm::withAlphaByte(juce::Colour(kAmber), levels.ring));
    glow.addColour(kGlowEnd, juce::Colour(0x00e9b94d));

    // Outside glowBounds the gradient is fully transparent, so it need not be computed there.
    const juce::Graphics::ScopedSaveState visiblePart(g);
    g.reduceClipRegion(glowBounds());
    g.setGradientFill(glow);
    g.fillEllipse(cx - kGlowRadius, bottom - 90.0f, 2.0f * kGlowRadius, 220.0f);
}

const juce::Path& MainView::previewEdgeStroke(juce::Graphics& g)
{
    // Stroked as strokePath would stroke it, so the cached outline fills the very same pixels.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto area = previewArea.toFloat();
    const juce::Rectangle<float> edge{area.getX() + 0.5f, area.getY() + 0.5f,
                                      std::max(0.0f, area.getWidth() - 1.0f),
                                      std::max(0.0f, area.getHeight() - 1.0f)};
    if (edgeStroke.isEmpty() || edgeStrokePixelScale != pixelScale || edgeStrokeArea != previewArea)
    {
        edgeStroke.clear();
        juce::PathStrokeType(1.0f).createStrokedPath(edgeStroke, Pelm::wobblyRect(edge, 77, 1.2f), {},
                                                     pixelScale);
        edgeStrokePixelScale = pixelScale;
        edgeStrokeArea = previewArea;
    }
    return edgeStroke;
}

juce::Rectangle<int> MainView::glowBounds() const
{
    // Beyond kGlowEnd of its radius the glow is fully transparent; a few pixels of margin keep rounding out.
    const auto area = previewArea.toFloat();
    const float reach = kGlowEnd * kGlowRadius + 4.0f;
    return juce::Rectangle<float>(area.getCentreX() - reach, area.getBottom() - 94.0f, 2.0f * reach, 94.0f)
        .getSmallestIntegerContainer();
}

void MainView::paintPreviewHeading(juce::Graphics& g, int bars)
{
    const auto header = previewHeaderArea.toFloat();
    g.setColour(juce::Colour(0xffaa77d9));
    Pelm::drawText(g, "// PATTERN PREVIEW", Pelm::mono(10.0f, 600).withExtraKerningFactor(0.26f), header,
                   juce::Justification::centredLeft);

    const auto legend = juce::String(bars) + (bars == 1 ? " BAR" : " BARS") +
                        juce::String::fromUTF8(" · 16TH GRID · ▮ NOTE · ▶ SLIDE · TALLER = LOUDER");
    g.setColour(juce::Colour(0xffb0a3ad));
    Pelm::drawText(g, legend, Pelm::mono(9.5f, 500).withExtraKerningFactor(0.14f), header,
                   juce::Justification::centredRight);
}

void MainView::paintNotes(juce::Graphics& g, const BasslineGen::Pattern& notes, int steps)
{
    const auto area = previewArea.toFloat();
    const float stepWidth = area.getWidth() / static_cast<float>(steps);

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
        if (note.step >= steps)
            continue;

        const float v = note.velocity;
        const float left = area.getX() + static_cast<float>(note.step) * stepWidth;
        const float width = std::max(4.0f, note.length * stepWidth - 2.0f);
        const float height = 11.0f * v + 8.0f;
        const float f = static_cast<float>(note.pitch - (minPitch - 2)) / span * 0.62f + 0.08f;
        const float top = area.getBottom() - f * area.getHeight() - height;

        const float grow = 2.5f * v + 1.5f;
        const juce::Rectangle<float> halo{left - grow, top - grow, std::max(0.0f, width + 2.0f * grow),
                                          std::max(0.0f, height + 2.0f * grow)};
        if (!g.clipRegionIntersects(halo.getSmallestIntegerContainer().expanded(1)))
            continue;
        g.setColour(tinted(kAmber, (0.35f * v + 0.2f) * 0.3f));
        g.fillRect(halo);

        const float bodyAlpha = 0.28f * v + 0.72f;
        g.setGradientFill(juce::ColourGradient(tinted(kAmber, bodyAlpha), left, top, tinted(kPink, bodyAlpha),
                                               left, top + 0.85f * height, false));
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
    const float badgeWidth = Pelm::textWidth(badgeFont, "LOCKED") + 28.0f;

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
            g.setColour(juce::Colour(0x0df7f3eb));
            for (float o = -area.getHeight(); o < barWidth + area.getHeight(); o += 12.0f)
                g.drawLine(bx + o, area.getBottom(), bx + o + area.getHeight(), area.getY(), 6.0f);
        }

        g.setColour(juce::Colour(0x66e9b94d));
        g.fillRect(bx, area.getY(), 1.0f, area.getHeight());
        g.fillRect(bx + barWidth - 1.0f, area.getY(), 1.0f, area.getHeight());

        const juce::Rectangle<float> badge{bx + barWidth / 2.0f - badgeWidth / 2.0f, area.getY() + 6.0f,
                                           badgeWidth, 15.0f};
        if (!g.clipRegionIntersects(badge.getSmallestIntegerContainer().expanded(1)))
            continue;
        g.setColour(juce::Colour(0xb2180d17));
        g.fillRect(badge);
        g.setColour(juce::Colour(0x66e9b94d));
        g.drawRect(badge, 1.0f);
        Pelm::drawDiamond(g, {badge.getX() + 5.0f, area.getY() + 10.5f, 6.0f, 6.0f}, true,
                          juce::Colour(kAmber));
        g.setColour(juce::Colour(kAmber));
        Pelm::drawText(g, "LOCKED", badgeFont,
                       {badge.getX() + 16.0f, area.getY() + 6.0f, std::max(0.0f, badgeWidth - 16.0f), 15.0f},
                       juce::Justification::centredLeft);
    }
}

std::vector<MainView::EmberSpot> MainView::emberSpots() const
{
    std::vector<EmberSpot> spots;
    const auto area = previewArea.toFloat();
    for (const auto& ember : kEmbers)
    {
        const double t = animClock - static_cast<double>(ember.offset);
        if (t < 0.0)
            continue;
        const float q = static_cast<float>(std::fmod(t, static_cast<double>(ember.period))) / ember.period;
        // Fades in over the first 15 % of its rise, then out over the rest.
        const float envelope = q < 0.15f ? q / 0.15f : 1.0f - (q - 0.15f) / 0.85f;
        const juce::Point<float> centre{area.getX() + ember.xFraction * area.getWidth() + ember.drift * q,
                                        area.getBottom() - 14.0f - 110.0f * q};
        spots.push_back({centre, ember.size * (1.0f - 0.75f * q), envelope, ember.colour});
    }
    return spots;
}

void MainView::paintEmbers(juce::Graphics& g)
{
    for (const auto& spot : emberSpots())
    {
        g.setColour(tinted(spot.colour, 0.35f * spot.envelope));
        g.fillEllipse(juce::Rectangle<float>(3.2f * spot.size, 3.2f * spot.size).withCentre(spot.centre));
        g.setColour(tinted(spot.colour, spot.envelope));
        g.fillEllipse(juce::Rectangle<float>(spot.size, spot.size).withCentre(spot.centre));
    }
}

float MainView::sweepBandX() const
{
    const auto area = previewArea.toFloat();
    const float u = sweepT;
    const float eased = 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
    const float bandWidth = 0.3f * area.getWidth();
    return area.getX() + (3.7f * eased - 0.3f) * bandWidth;
}

void MainView::paintSweep(juce::Graphics& g)
{
    const auto area = previewArea.toFloat();
    const float u = sweepT;
    const float bandWidth = 0.3f * area.getWidth();
    const float bandX = sweepBandX();
    const float fade = u < 0.12f ? u / 0.12f : (u > 0.88f ? (1.0f - u) / 0.12f : 1.0f);

    juce::ColourGradient band(juce::Colour(0x008b4ec4), bandX, area.getY(), juce::Colour(0x00f7f3eb),
                              bandX + bandWidth, area.getY(), false);
    band.addColour(0.35, tinted(kPink, 0.28f * fade));
    band.addColour(0.62, tinted(kAmber, 0.5f * fade));
    band.addColour(0.7, tinted(kCream, 0.55f * fade));
    g.setGradientFill(band);
    g.fillRect(bandX, area.getY(), bandWidth, area.getHeight());
}

void MainView::paintFlash(juce::Graphics& g)
{
    const auto area = previewArea.toFloat();
    const float strength = (1.0f - flashT) * 0.95f;
    const float radius = 0.8f * area.getHeight();

    juce::ColourGradient flash(tinted(kAmber, 0.35f * strength), area.getCentreX(), area.getY() + radius,
                               juce::Colour(0x008b4ec4), area.getCentreX() + radius, area.getY() + radius,
                               true);
    flash.addColour(0.45, tinted(kPurple, 0.2f * strength));
    flash.addColour(0.75, juce::Colour(0x008b4ec4));
    g.setGradientFill(flash);
    g.fillRect(area);
    g.setColour(tinted(kAmber, 0.8f * strength));
    g.drawRect(area, 2.0f);
}
