#include "PluginEditor.h"

#include "Pelm.h"

#include <cmath>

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
        Pelm::drawDiamond(g, {(w - 8.0f) / 2.0f, (h - 8.0f) / 2.0f, 8.0f, 8.0f}, locked,
                          locked ? colour : colour.withMultipliedAlpha(0.55f));
        return;
    }

    const juce::String word = locked ? "LOCKED" : "FREE";
    const auto font = Pelm::mono(9.5f, 500).withExtraKerningFactor(0.08f);
    const float wordWidth = Pelm::textWidth(font, word);
    const float x = w - (12.0f + wordWidth) - 2.0f;
    Pelm::drawDiamond(g, {x, h / 2.0f - 3.5f, 7.0f, 7.0f}, locked, colour);
    g.setColour(colour);
    Pelm::drawText(g, word, font, {x + 12.0f, 0.0f, wordWidth + 4.0f, h}, juce::Justification::centredLeft);
}

MainView::PelmKnob::PelmKnob(TolvaneAudioProcessor& processor, const juce::String& caption,
                             const juce::String& paramID, juce::Colour colour)
    : label(caption)
{
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f,
                               true);
    slider.setColour(juce::Slider::rotarySliderFillColourId, colour);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible(slider);

    if (auto* parameter = processor.apvts.getParameter(paramID))
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.apvts,
                                                                                            paramID, slider);
        slider.setDoubleClickReturnValue(
            true, static_cast<double>(parameter->convertFrom0to1(parameter->getDefaultValue())));
    }

    lock = std::make_unique<DiamondLock>(
        [&processor, paramID] { return processor.isParamLocked(paramID); },
        [&processor, paramID](bool locked) { processor.setParamLocked(paramID, locked); }, false, colour);
    addAndMakeVisible(*lock);
}

void MainView::PelmKnob::resized()
{
    const int sx = (getWidth() - 56) / 2;
    const int sy = -((56 - std::min(getHeight(), 56)) / 2);
    slider.setBounds(sx, sy, 56, 56);
    lock->setBounds(sx + 48, sy - 4, 14, 14);
}

void MainView::PelmKnob::paint(juce::Graphics& g)
{
    auto rows = getLocalBounds().toFloat();
    rows.removeFromTop(62.0f);

    const auto percent = juce::String(juce::roundToInt(slider.getValue() * 100.0)) + " %";
    g.setColour(juce::Colour(0xfff7f3eb));
    Pelm::drawText(g, percent, Pelm::mono(13.0f, 600).withExtraKerningFactor(0.01f),
                   rows.removeFromTop(15.0f), juce::Justification::centred);

    rows.removeFromTop(4.0f);
    g.setColour(juce::Colour(0xffb0a3ad));
    Pelm::drawText(g, label.toUpperCase(), Pelm::mono(9.5f, 500).withExtraKerningFactor(0.16f),
                   rows.removeFromTop(12.0f), juce::Justification::centred);
}
