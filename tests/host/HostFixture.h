#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>

// A test run once for each plug-in format, loading instances as a host would.
class HostFormatTest : public ::testing::TestWithParam<HostedPlugin::Format>
{
  protected:
    // A fresh instance of the format; null, with a failure recorded, when it does not load.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = HostedPlugin::load(GetParam(), error);
        EXPECT_NE(plugin, nullptr) << error;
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
