/*
 * Extends ProcessorTest with an editor that is opened on demand, plus shortcuts for the main view,
 * raw parameter values and the stored editor scale.
 */
#pragma once

#include "PluginEditor.h"
#include "ProcessorFixture.h"

#include <memory>

// A processor with its editor open.
class EditorTest : public ProcessorTest
{
  protected:
    using MainView = TolvaneAudioProcessorEditor::MainView;

    void openEditor() { editor = std::make_unique<TolvaneAudioProcessorEditor>(*processor); }
    MainView& view() { return editor->getMainView(); }

    float raw(const char* id) const { return processor->apvts.getRawParameterValue(id)->load(); }
    juce::var editorScale() const { return processor->apvts.state.getProperty("editorScale"); }

    // Derived members die before base ones, so this editor is destroyed before the processor it
    // refers to.
    std::unique_ptr<TolvaneAudioProcessorEditor> editor;
};
