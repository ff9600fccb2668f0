/*
 * Paints the generate button: a body inset 10 pixels with three faint amber frames around it, a
 * dark line along its bottom while it sits low, and a title over a small caption. How far the body
 * sinks comes from the held state or from pulse, a member this file only reads.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

#include <algorithm>

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{
using namespace Palette;

// How far the body sinks: fully while held, else along the pulse's rise and fall.
float generateLift(bool isDown, float pulse)
{
    if (isDown)
        return 2.0f;
    // From 0 to 0.3 the body sinks to 2 pixels, from 0.3 to 1 it rises back, and from 1 on it
    // rests; 0.15 gives 1 pixel and 0.65 gives 2 × 0.35 / 0.7 = 1 pixel.
    if (pulse < 0.3f)
        return 2.0f * pulse / 0.3f;
    if (pulse < 1.0f)
        return 2.0f * (1.0f - pulse) / 0.7f;
    return 0.0f;
}

} // namespace

MainView::GenerateButton::GenerateButton() : juce::Button("generate") {}

void MainView::GenerateButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                           bool shouldDrawButtonAsDown)
{
    // The 10-pixel inset on each side leaves room for the outermost frame 8 pixels out; max stops
    // a small button giving the body a negative size.
    const float bw = std::max(0.0f, static_cast<float>(getWidth()) - 20.0f);
    const float bh = std::max(0.0f, static_cast<float>(getHeight()) - 20.0f);
    const float lift = generateLift(shouldDrawButtonAsDown, pulse);
    const juce::Rectangle<float> body{10.0f, 10.0f + lift, bw, bh};

    const std::pair<float, juce::uint32> glowFrames[] = {
        {2.0f, withAlpha(kAmber, 0x1a)}, {5.0f, withAlpha(kAmber, 0x12)}, {8.0f, withAlpha(kAmber, 0x0a)}};
    for (const auto& [grow, argb] : glowFrames)
    {
        g.setColour(juce::Colour(argb));
        g.drawRect(body.expanded(grow), 2.0f);
    }

    g.setColour(juce::Colour(shouldDrawButtonAsHighlighted ? 0xffeabe5a : kAmber));
    g.fillRect(body);
    g.setColour(juce::Colour(0xffba8323));
    g.drawRect(body, 1.0f);

    // The dark bottom line appears only once the body has sunk more than half a pixel.
    if (lift > 0.5f)
    {
        g.setColour(juce::Colour(withAlpha(kBackground, 0x99)));
        g.fillRect(body.withTop(body.getBottom() - 1.0f));
    }

    g.setColour(juce::Colour(kPanel));
    Pelm::drawText(g, juce::String::fromUTF8("⚒ GENERATE"),
                   Pelm::mono(14.0f, 700).withExtraKerningFactor(0.18f), body.translated(0.0f, -4.0f),
                   juce::Justification::centred);
    g.setColour(juce::Colour(withAlpha(kPanel, 0xbf)));
    Pelm::drawText(g, "STRIKE NEW PATTERN", Pelm::mono(7.5f, 600).withExtraKerningFactor(0.3f),
                   body.withTop(body.getBottom() - 14.0f), juce::Justification::centredTop);
}
