#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Both JUCE hosts carry the plug-in's state in JUCE's own base64 text ("<byte count>.<data>"): VST3 inside an
// element of its binary XML (the bytes the VST3 wrapper wrote: the plug-in's blob, then the wrapper's own
// data), LV2 as a quoted literal of its Turtle text. Returns the host state with the first such text that
// edit changes (edit returns true) replaced by the edited one; empty when edit changes none.
juce::MemoryBlock editEncodedState(const juce::MemoryBlock& hostState,
                                   const std::function<bool(juce::String& encoded)>& edit);

// The host state with the plug-in's own state (JUCE's binary XML of its tree) edited; the bytes the format
// wrapper put after it are kept. Empty when the host state holds no plug-in state.
juce::MemoryBlock editPluginState(const juce::MemoryBlock& hostState,
                                  const std::function<void(juce::XmlElement& pluginState)>& edit);

// The plug-in's own state within a host state; null when it holds none.
std::unique_ptr<juce::XmlElement> pluginStateOf(const juce::MemoryBlock& hostState);
