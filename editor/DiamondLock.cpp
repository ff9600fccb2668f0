/*
 * A lock toggle driven by two callbacks: the button keeps no lock state of its own, asks isLocked
 * when clicked and when painting, and hands the flipped value to setLocked. It paints either a
 * centred 8-pixel diamond or, with a label, a 7-pixel diamond followed by a LOCKED or FREE word
 * aligned to the right edge.
 */
#include "PluginEditor.h"

#include "Pelm.h"

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{

// Hover lightening: each channel moves a fifth of the way to white.
juce::Colour lightened(juce::Colour c)
{
    const auto lift = [](juce::uint8 channel)
    { return static_cast<juce::uint8>(255.0f - 0.8f * (255.0f - static_cast<float>(channel))); };
    return juce::Colour(lift(c.getRed()), lift(c.getGreen()), lift(c.getBlue()), c.getAlpha());
}

} // namespace

MainView::DiamondLock::DiamondLock(std::function<bool()> isLockedFn, std::function<void(bool)> setLockedFn,
                                   bool withLabel, juce::Colour colour)
    : juce::Button("lock"), isLocked(std::move(isLockedFn)), setLocked(std::move(setLockedFn)),
      showLabel(withLabel), lockedColour(colour)
{
    onClick = [this]
    {
        setLocked(!isLocked());
        repaint();
    };
}

void MainView::DiamondLock::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool locked = isLocked();
    auto colour = locked ? lockedColour : Pelm::ink40;
    if (shouldDrawButtonAsHighlighted)
        colour = lightened(colour);

    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    if (!showLabel)
    {
        // Without a label, an unlocked diamond is dimmed further to 55% of its alpha.
        Pelm::drawDiamond(g, {(w - 8.0f) / 2.0f, (h - 8.0f) / 2.0f, 8.0f, 8.0f}, locked,
                          locked ? colour : colour.withMultipliedAlpha(0.55f));
        return;
    }

    const juce::String word = locked ? "LOCKED" : "FREE";
    const auto font = Pelm::mono(9.5f, 500).withExtraKerningFactor(0.08f);
    const float wordWidth = Pelm::textWidth(font, word);
    // The word starts 12 pixels after the diamond, so the pair ends 2 pixels short of the right
    // edge.
    const float x = w - (12.0f + wordWidth) - 2.0f;
    Pelm::drawDiamond(g, {x, h / 2.0f - 3.5f, 7.0f, 7.0f}, locked, colour);
    g.setColour(colour);
    Pelm::drawText(g, word, font, {x + 12.0f, 0.0f, wordWidth + 4.0f, h}, juce::Justification::centredLeft);
}
