/*
 * Sizes the plug-in window from a scale stored in the processor's state. On every resize it scales
 * the base-size main view to the window and, after construction, writes the new scale back.
 */
#include "PluginEditor.h"
#include "Palette.h"
#include "StateKeys.h"

#include <cmath>

namespace
{
using namespace Palette;

const juce::Identifier editorScaleProperty{StateKeys::kEditorScale};

} // namespace

TolvaneAudioProcessorEditor::TolvaneAudioProcessorEditor(TolvaneAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner), processorRef(owner), mainView(owner)
{
    addAndMakeVisible(mainView);

    double stored = 1.0;
    {
        const juce::ScopedLock lock(processorRef.stateTreeLock);
        // Read under stateTreeLock, the same lock that resized takes for the write.
        stored = processorRef.apvts.state.getProperty(editorScaleProperty, 1.0);
    }
    setResizable(true, false);

    float scale = static_cast<float>(stored);
    if (!std::isfinite(scale))
        scale = 1.0f;
    // A non-finite stored scale falls back to 1, and an out-of-range one to the nearest limit: 2.0
    // becomes 1.4, giving a 1596 by 1081 window, the resize maximum.
    scale = juce::jlimit(0.5f, 1.4f, scale);

    getConstrainer()->setFixedAspectRatio(static_cast<double>(kBaseWidth) / kBaseHeight);
    setResizeLimits(570, 386, 1596, 1081);
    setSize(juce::roundToInt(static_cast<float>(kBaseWidth) * scale),
            juce::roundToInt(static_cast<float>(kBaseHeight) * scale));

    // Resizes during construction skipped the write-back; this call lays out the view and stores
    // the scale once.
    constructed = true;
    resized();
}

void TolvaneAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(kBackground));
}

void TolvaneAudioProcessorEditor::resized()
{
    // A zero width would give a zero-scale transform.
    if (getWidth() <= 0)
        return;

    // The view keeps its base-size layout; only its transform follows the window.
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(kBaseWidth);
    // A 855-pixel-wide window gives scale 0.75.
    mainView.setTransform(juce::AffineTransform::scale(scale, scale));
    mainView.setBounds(0, 0, kBaseWidth, kBaseHeight);

    if (constructed)
    {
        const juce::ScopedLock lock(processorRef.stateTreeLock);
        processorRef.apvts.state.setProperty(editorScaleProperty, static_cast<double>(scale), nullptr);
    }
}
