/*
 * Draws the view's still parts: the background gradient, a rough outer edge, the header mark and
 * two-colour title, the wobbly divider, selector captions and lock legend, the knob divider,
 * footer text with an emblem, and the seed captions. paintAtRest calls them in that order, so
 * later layers draw over earlier ones, and it paints the preview heading and panel in their
 * non-animated form. Every placement is an offset from the rectangles that resized() fills.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

#include <cmath>

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{
using namespace Palette;

// The title is split after its first four characters.
const juce::String kProductName = "TOLVANE";

// The footer emblem: a small spiral inside a ring of fourteen teeth.
void paintEmblem(juce::Graphics& g, juce::Point<float> c)
{
    // The spiral has 140 segments, with a radius growing from 0 to 3 px over 3.2 turns. The teeth
    // are 14 triangles between radius 10 and 15 px, each spanning 0.16 rad.
    const float twoPi = juce::MathConstants<float>::twoPi;
    g.setColour(juce::Colour(withAlpha(kAmber, 0x73)));

    juce::Path spiral;
    spiral.startNewSubPath(c);
    for (int i = 1; i <= 140; ++i)
    {
        const float t = static_cast<float>(i) / 140.0f;
        const float radius = 3.0f * t;
        const float angle = 3.2f * twoPi * t;
        spiral.lineTo(c.x + radius * std::cos(angle), c.y + radius * std::sin(angle));
    }
    g.strokePath(spiral,
                 juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (int k = 0; k < 14; ++k)
    {
        const float a = twoPi * static_cast<float>(k) / 14.0f;
        juce::Path tooth;
        tooth.addTriangle(c.x + 10.0f * std::cos(a), c.y + 10.0f * std::sin(a), c.x + 15.0f * std::cos(a),
                          c.y + 15.0f * std::sin(a), c.x + 10.0f * std::cos(a + 0.16f),
                          c.y + 10.0f * std::sin(a + 0.16f));
        g.fillPath(tooth);
    }
}

} // namespace

juce::ColourGradient MainView::backgroundGradient() const
{
    // A vertical gradient from kBackground at the top to kPanel at the bottom, with an extra stop
    // at 46%. paintMovingLayers reuses it, so redrawn regions match the rest picture.
    juce::ColourGradient background(juce::Colour(kBackground), 0.0f, 0.0f, juce::Colour(kPanel), 0.0f,
                                    static_cast<float>(getHeight()), false);
    background.addColour(0.46, juce::Colour(0xff14090f));
    return background;
}

void MainView::paintAtRest(juce::Graphics& g, int bars)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    g.setGradientFill(backgroundGradient());
    g.fillAll();
    // The edge rectangle is inset half a pixel and clamped at zero size, so a view of zero size
    // gives no negative width.
    Pelm::strokeEdge(g, {0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f)},
                     juce::Colour(withAlpha(kCream, 0x29)), 11, 1.2f);

    paintHeader(g);
    paintDivider(g);
    paintSelectorCaptions(g);
    // false leaves out the glow, embers, sweep and flash, which are drawn only in the moving
    // layers.
    paintPreview(g, bars, false);

    g.setColour(juce::Colour(withAlpha(kCream, 0x24)));
    g.fillRect(knobDivider);

    paintFooter(g);
    paintSeedCaptions(g);
}

void MainView::paintHeader(juce::Graphics& g)
{
    const auto hx = static_cast<float>(headerArea.getX());
    const auto hy = static_cast<float>(headerArea.getY());

    g.setColour(juce::Colour(kPurple));
    g.drawEllipse(hx + 2.0f, hy + 4.0f, 34.0f, 34.0f, 1.2f);
    g.fillRect(hx + 9.0f, hy + 17.0f, 20.0f, 5.0f);
    Pelm::drawDiamond(g, {hx + 14.0f, hy + 24.0f, 10.0f, 10.0f}, true, juce::Colour(kAmber));

    // The product name in two colours that meet exactly at the measured end of the first run.
    const auto titleFont = Pelm::display(40.0f).withExtraKerningFactor(0.02f);
    // The first run is drawn in purple and the rest in cream. The second run starts at the
    // measured width of the first.
    const auto firstRun = kProductName.substring(0, 4);
    // Both runs share one rounded integer baseline.
    const int baseline = juce::roundToInt(hy + 35.0f);
    g.setFont(titleFont);
    g.setColour(juce::Colour(kPurple));
    g.drawSingleLineText(firstRun, juce::roundToInt(hx + 52.0f), baseline);
    g.setColour(juce::Colour(kCream));
    g.drawSingleLineText(kProductName.substring(4),
                         juce::roundToInt(hx + 52.0f + Pelm::textWidth(titleFont, firstRun)), baseline);

    const auto taglineFont = Pelm::mono(10.0f, 600).withExtraKerningFactor(0.26f);
    const juce::String tagline = "// LOW-END FOUNDRY";
    g.setColour(juce::Colour(kLilac));
    Pelm::drawText(g, tagline, taglineFont, {hx + 52.0f, hy + 48.0f, 400.0f, 16.0f},
                   juce::Justification::centredLeft);
    const float tw = Pelm::textWidth(taglineFont, tagline);
    Pelm::drawDiamond(g, {hx + 64.0f + tw, hy + 53.5f, 5.0f, 5.0f}, false, Pelm::ink40);

    g.setColour(juce::Colour(kMuted));
    Pelm::drawText(g, "smelve your low end.", Pelm::serifItalic(16.0f),
                   {hx + 81.0f + tw, hy + 46.0f, 300.0f, 20.0f}, juce::Justification::centredLeft);
}

void MainView::paintDivider(juce::Graphics& g)
{
    const auto area = dividerArea.toFloat();
    const juce::Point<float> p0{area.getX(), area.getY() + 0.5f};
    const juce::Point<float> p1{area.getRight(), area.getY() + 0.5f};
    const float len = p0.getDistanceFrom(p1);
    // One segment per 12 px, with at least 2. For example, a 700 px line gives 58 segments, each
    // point pushed off the line by 0.9 × noise.
    const int segments = std::max(2, static_cast<int>(len / 12.0f));
    // A zero-length line gets a zero direction, which keeps the division by len from happening.
    const auto dir = len > 0.0f ? (p1 - p0) / len : juce::Point<float>();
    const juce::Point<float> normal{-dir.y, dir.x};

    juce::Path line;
    for (int i = 0; i <= segments; ++i)
    {
        const auto base = p0 + dir * (len * static_cast<float>(i) / static_cast<float>(segments));
        const auto point = base + normal * (0.9f * Pelm::noise(0.8f * static_cast<float>(i), 19));
        if (i == 0)
            line.startNewSubPath(point);
        else
            line.lineTo(point);
    }
    g.setColour(juce::Colour(withAlpha(kAmber, 0x99)));
    g.strokePath(line, juce::PathStrokeType(1.0f));
}

void MainView::paintSelectorCaptions(juce::Graphics& g)
{
    const auto captionFont = Pelm::mono(9.5f, 600).withExtraKerningFactor(0.2f);
    g.setColour(juce::Colour(kMuted));
    for (const auto& selector : selectors)
        Pelm::drawText(g, selector.label, captionFont, selector.labelBounds.toFloat(),
                       juce::Justification::centredLeft);

    g.setColour(Pelm::ink40);
    Pelm::drawText(g, juce::String::fromUTF8("◆ = LOCKED (SKIPPED BY RANDOMIZE) · ◇ = FREE"),
                   Pelm::mono(9.5f, 500).withExtraKerningFactor(0.14f), legendArea.toFloat(),
                   juce::Justification::bottomRight);
}

void MainView::paintFooter(juce::Graphics& g)
{
    const auto area = footerArea.toFloat();
    g.setColour(Pelm::ink40);
    // The version macro is a string literal, joined to its neighbours at compile time.
    Pelm::drawText(
        g, kProductName + juce::String::fromUTF8(" VST3 + LV2 · v" JucePlugin_VersionString " · Plmc / Kstr"),
        Pelm::mono(9.0f, 400).withExtraKerningFactor(0.16f), area, juce::Justification::centredRight);
    paintEmblem(g, area.getCentre());
}

void MainView::paintSeedCaptions(juce::Graphics& g)
{
    const auto s = seedArea.toFloat();
    // The caption uses the top 12 px and the hint the bottom 11 px of the 59 px column; the editor
    // between them ends at 45 px.
    const float captionHeight = std::min(s.getHeight(), 12.0f);
    g.setColour(juce::Colour(kMuted));
    Pelm::drawText(g, "SEED", Pelm::mono(9.5f, 600).withExtraKerningFactor(0.2f), s.withHeight(captionHeight),
                   juce::Justification::centredLeft);

    const float hintHeight = std::min(s.getHeight() - captionHeight, 11.0f);
    g.setColour(Pelm::ink40);
    Pelm::drawText(g, juce::String::fromUTF8("TYPE + ↵ TO RECALL"),
                   Pelm::mono(8.5f, 400).withExtraKerningFactor(0.1f), s.withTop(s.getBottom() - hintHeight),
                   juce::Justification::centredLeft);
}
