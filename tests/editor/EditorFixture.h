#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// A processor with its editor open; the test thread plays the message thread.
class EditorTest : public ::testing::Test
{
  protected:
    using MainView = TolvaneAudioProcessorEditor::MainView;

    void openEditor() { editor = std::make_unique<TolvaneAudioProcessorEditor>(*processor); }
    MainView& view() { return editor->getMainView(); }

    float raw(const char* id) const { return processor->apvts.getRawParameterValue(id)->load(); }
    void setParameter(const char* id, float rawValue)
    {
        auto* parameter = processor->apvts.getParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        parameter->setValueNotifyingHost(parameter->convertTo0to1(rawValue));
    }
    juce::var editorScale() const { return processor->apvts.state.getProperty("editorScale"); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TolvaneAudioProcessor> processor = std::make_unique<TolvaneAudioProcessor>();
    std::unique_ptr<TolvaneAudioProcessorEditor> editor;
};
