#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets a parameter to a raw value as a host would, telling its listeners; false when the state has no
// parameter of that ID.
inline bool setRawParameter(juce::AudioProcessorValueTreeState& state, const juce::String& id, float rawValue)
{
    auto* parameter = state.getParameter(id);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(rawValue));
    return true;
}
