/*
 * Builds and lays out one rotary knob: a slider bound to a processor parameter, a diamond lock
 * tied to the processor's lock of that parameter, and the percentage and caption painted below.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

#include <algorithm>

using MainView = TolvaneAudioProcessorEditor::MainView;
using namespace Palette;

MainView::PelmKnob::PelmKnob(TolvaneAudioProcessor& processor, const juce::String& caption,
                             const juce::String& paramID, juce::Colour colour)
    : label(caption)
{
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // A 270-degree sweep from lower left to lower right that stops at both ends.
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f,
                               true);
    slider.setColour(juce::Slider::rotarySliderFillColourId, colour);
    // The painted percentage follows the value, so every change repaints.
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible(slider);

    // With an unknown paramID the slider stays unbound and gets no double-click default; the lock
    // is made either way.
    if (auto* parameter = processor.apvts.getParameter(paramID))
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.apvts,
                                                                                            paramID, slider);
        slider.setDoubleClickReturnValue(
            true, static_cast<double>(parameter->convertFrom0to1(parameter->getDefaultValue())));
    }

    // Both lambdas hold processor by reference, so the processor must outlive the knob; paramID is
    // captured by copy.
    lock = std::make_unique<DiamondLock>(
        [&processor, paramID] { return processor.isParamLocked(paramID); },
        [&processor, paramID](bool locked) { processor.setParamLocked(paramID, locked); }, false, colour);
    addAndMakeVisible(*lock);
}

void MainView::PelmKnob::resized()
{
    const int sx = (getWidth() - 56) / 2;
    // When the knob is shorter than 56 pixels, the slider moves up by half the shortfall: a height
    // of 40 gives sy = -8.
    const int sy = -((56 - std::min(getHeight(), 56)) / 2);
    slider.setBounds(sx, sy, 56, 56);
    // The lock overlaps the slider square's top-right corner.
    lock->setBounds(sx + 48, sy - 4, 14, 14);
}

void MainView::PelmKnob::paint(juce::Graphics& g)
{
    auto rows = getLocalBounds().toFloat();
    // Below the top 62 pixels come a 15-pixel percentage row, a 4-pixel gap and a 12-pixel caption
    // row.
    rows.removeFromTop(62.0f);

    // A value of 0.426 shows as "43 %".
    const auto percent = juce::String(juce::roundToInt(slider.getValue() * 100.0)) + " %";
    g.setColour(juce::Colour(kCream));
    Pelm::drawText(g, percent, Pelm::mono(13.0f, 600).withExtraKerningFactor(0.01f),
                   rows.removeFromTop(15.0f), juce::Justification::centred);

    rows.removeFromTop(4.0f);
    g.setColour(juce::Colour(kMuted));
    Pelm::drawText(g, label.toUpperCase(), Pelm::mono(9.5f, 500).withExtraKerningFactor(0.16f),
                   rows.removeFromTop(12.0f), juce::Justification::centred);
}
