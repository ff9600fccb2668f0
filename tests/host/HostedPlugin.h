#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built bundle of one plug-in format the way a host would.
struct HostedPlugin
{
    enum class Format
    {
        vst3,
        lv2
    };

    static std::unique_ptr<juce::AudioPluginInstance> load(Format format, juce::String& error);
    static const char* nameOf(Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }
};
