/*
 * Computes and paints the preview panel's moving layers: a breathing radial glow centred just
 * below the panel's bottom edge, rising embers, a sweeping colour band and a fading flash of the
 * frame. Each painter reads previewArea and one of the view's clocks, and derives everything else
 * from it: animClock drives the glow and embers, sweepT the band, and flashT the flash. None of
 * them keeps state of its own. The geometry and level helpers are separate const methods, so the
 * same positions and opacities can be read without painting.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

#include <cmath>
#include <vector>

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{
using namespace Palette;

// One ember's fixed path: its start as a fraction of the panel width, its sideways drift in pixels
// over one rise, its core size in pixels, its rise period and start offset in seconds of
// animClock, and its ARGB colour.
struct Ember
{
    float xFraction;
    float drift;
    float size;
    float period;
    float offset;
    juce::uint32 colour;
};

// Staggered offsets and periods keep the five embers from rising in step.
constexpr Ember kEmbers[] = {
    {0.18f, -12.0f, 3.0f, 3.4f, 0.2f, kAmber},  {0.37f, 9.0f, 2.0f, 4.1f, 1.3f, kOrange},
    {0.56f, -7.0f, 3.0f, 3.7f, 2.2f, kPurple},  {0.72f, 14.0f, 2.0f, 4.5f, 0.8f, kAmber},
    {0.88f, -10.0f, 2.0f, 3.9f, 1.8f, kOrange},
};

// Radius in pixels of the glow's radial gradient, measured horizontally from its centre.
constexpr float kGlowRadius = 380.0f;
// The glow's last visible stop, as a fraction of its radius.
constexpr float kGlowEnd = 0.68f;

} // namespace

// breath swings between 0.38 and 0.62. Pelm::tinted rounds each opacity to a byte, so the centre
// moves between about 48 and 79 and the ring between about 14 and 22, and clock changes smaller
// than one byte step leave both unchanged.
MainView::GlowLevels MainView::glowLevels() const
{
    // A slow breath, one cycle every four seconds of animation.
    const float breath =
        0.38f + 0.24f * (0.5f + 0.5f * static_cast<float>(
                                           std::sin(juce::MathConstants<double>::twoPi * 0.25 * animClock)));
    return {Pelm::tinted(kPurple, 0.5f * breath).getAlpha(), Pelm::tinted(kAmber, 0.14f * breath).getAlpha()};
}

void MainView::paintGlow(juce::Graphics& g)
{
    const auto area = previewArea.toFloat();
    const auto levels = glowLevels();
    const float cx = area.getCentreX();
    const float bottom = area.getBottom();
    // The glow is purple at its centre, 20 pixels below the panel's bottom, turns amber at 40 % of
    // the radius and is transparent from kGlowEnd outward.
    juce::ColourGradient glow(Pelm::withAlphaByte(juce::Colour(kPurple), levels.centre), cx, bottom + 20.0f,
                              juce::Colour(withAlpha(kPurple, 0x00)), cx + kGlowRadius, bottom + 20.0f, true);
    glow.addColour(0.4, Pelm::withAlphaByte(juce::Colour(kAmber), levels.ring));
    glow.addColour(kGlowEnd, juce::Colour(withAlpha(kAmber, 0x00)));

    // Outside glowBounds the gradient is fully transparent, so it need not be computed there.
    const juce::Graphics::ScopedSaveState visiblePart(g);
    g.reduceClipRegion(glowBounds());
    g.setGradientFill(glow);
    // The ellipse is 760 by 220 pixels and starts 90 pixels above the bottom; the clip keeps only
    // the part above the panel's bottom edge.
    g.fillEllipse(cx - kGlowRadius, bottom - 90.0f, 2.0f * kGlowRadius, 220.0f);
}

juce::Rectangle<int> MainView::glowBounds() const
{
    // Beyond kGlowEnd of its radius the glow is fully transparent; a few pixels of margin keep rounding out.
    const auto area = previewArea.toFloat();
    // reach is 0.68 × 380 + 4 = 262.4 pixels on each side of the centre; the box runs from 4
    // pixels above the ellipse's top down to the panel's bottom.
    const float reach = kGlowEnd * kGlowRadius + 4.0f;
    return juce::Rectangle<float>(area.getCentreX() - reach, area.getBottom() - 94.0f, 2.0f * reach, 94.0f)
        .getSmallestIntegerContainer();
}

std::vector<MainView::EmberSpot> MainView::emberSpots() const
{
    std::vector<EmberSpot> spots;
    const auto area = previewArea.toFloat();
    for (const auto& ember : kEmbers)
    {
        // Before its offset an ember has not appeared yet; afterwards q is the fraction of the
        // current rise, restarting at 0 every period.
        const double t = animClock - static_cast<double>(ember.offset);
        if (t < 0.0)
            continue;
        const float q = static_cast<float>(std::fmod(t, static_cast<double>(ember.period))) / ember.period;
        // Fades in over the first 15 % of its rise, then out over the rest.
        const float envelope = q < 0.15f ? q / 0.15f : 1.0f - (q - 0.15f) / 0.85f;
        // For the first ember at animClock 2.0: t = 1.8 and q ≈ 0.53, so it sits about 58 pixels
        // above its start, has drifted about 6 pixels left, and has envelope ≈ 0.55 and size ≈
        // 1.8.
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
        // Each ember is a soft halo 3.2 times its size at 35 % of its opacity, with the
        // full-opacity core drawn on top.
        g.setColour(Pelm::tinted(spot.colour, 0.35f * spot.envelope));
        g.fillEllipse(juce::Rectangle<float>(3.2f * spot.size, 3.2f * spot.size).withCentre(spot.centre));
        g.setColour(Pelm::tinted(spot.colour, spot.envelope));
        g.fillEllipse(juce::Rectangle<float>(spot.size, spot.size).withCentre(spot.centre));
    }
}

float MainView::sweepBandX() const
{
    const auto area = previewArea.toFloat();
    const float u = sweepT;
    // Cubic ease-out: fast at first, slowing to a stop at u = 1.
    const float eased = 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
    const float bandWidth = 0.3f * area.getWidth();
    // The band's left edge runs from 0.09 of the panel width before the panel at u = 0 to 1.02 of
    // the width at u = 1, which leaves the band fully past the right edge.
    return area.getX() + (3.7f * eased - 0.3f) * bandWidth;
}

void MainView::paintSweep(juce::Graphics& g)
{
    const auto area = previewArea.toFloat();
    const float u = sweepT;
    const float bandWidth = 0.3f * area.getWidth();
    const float bandX = sweepBandX();
    // Ramps in over the first 12 % and out over the last 12 % of the sweep; u = 0.94 gives 0.5.
    // Outside 0..1 the value turns negative, and Pelm::tinted clamps it to transparent.
    const float fade = u < 0.12f ? u / 0.12f : (u > 0.88f ? (1.0f - u) / 0.12f : 1.0f);

    juce::ColourGradient band(juce::Colour(withAlpha(kPurple, 0x00)), bandX, area.getY(),
                              juce::Colour(withAlpha(kCream, 0x00)), bandX + bandWidth, area.getY(), false);
    band.addColour(0.35, Pelm::tinted(kPink, 0.28f * fade));
    band.addColour(0.62, Pelm::tinted(kAmber, 0.5f * fade));
    band.addColour(0.7, Pelm::tinted(kCream, 0.55f * fade));
    g.setGradientFill(band);
    g.fillRect(bandX, area.getY(), bandWidth, area.getHeight());
}

void MainView::paintFlash(juce::Graphics& g)
{
    const auto area = previewArea.toFloat();
    // flashT 0 gives the full strength of 0.95, falling linearly to nothing at flashT 1.
    const float strength = (1.0f - flashT) * 0.95f;
    const float radius = 0.8f * area.getHeight();

    juce::ColourGradient flash(Pelm::tinted(kAmber, 0.35f * strength), area.getCentreX(),
                               area.getY() + radius, juce::Colour(withAlpha(kPurple, 0x00)),
                               area.getCentreX() + radius, area.getY() + radius, true);
    flash.addColour(0.45, Pelm::tinted(kPurple, 0.2f * strength));
    flash.addColour(0.75, juce::Colour(withAlpha(kPurple, 0x00)));
    g.setGradientFill(flash);
    g.fillRect(area);
    g.setColour(Pelm::tinted(kAmber, 0.8f * strength));
    // A 2-pixel amber frame on the panel's edge, at 0.8 of the flash strength.
    g.drawRect(area, 2.0f);
}
