#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>

// Hosts hand the plug-in parameter changes as it runs (an LV2 host exchanges them only then). The instance
// must be prepared already: JUCE's LV2 host re-creates the plug-in in prepareToPlay from the state it saves,
// which loses a parameter change it has not yet written to the parameter's port.
inline void renderOneBlock(juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> audio(plugin.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    plugin.processBlock(audio, midi);
}

// A test run once for each plug-in format, loading instances as a host would.
class HostFormatTest : public ::testing::TestWithParam<HostedPlugin::Format>
{
  protected:
    // A fresh instance of the format, prepared to play; null, with a failure recorded, when it does not load.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = HostedPlugin::load(GetParam(), error);
        EXPECT_NE(plugin, nullptr) << error;
        if (plugin != nullptr)
            plugin->prepareToPlay(48000.0, 512);
        return plugin;
    }
};

// The same, with one instance loaded before each test.
class LoadedPluginTest : public HostFormatTest
{
  protected:
    void SetUp() override
    {
        plugin = load();
        ASSERT_NE(plugin, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
