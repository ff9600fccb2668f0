#pragma once

#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// Reads of raw parameter values that stand up to a missing parameter or a non-finite value; they only load
// atomics, so any thread may call them.

// The raw value, or the fall-back when the parameter is missing or its value is not finite.
float rawValueOr(const juce::AudioProcessorValueTreeState& state, const char* id, float fallback);

// The raw value (or the fall-back) rounded half away from zero and clamped to low..high.
int32_t roundedRawValue(const juce::AudioProcessorValueTreeState& state, const char* id, int32_t low,
                        int32_t high, int32_t fallback);

// A choice's index, the default when the value is missing or not finite.
template <std::size_t N>
int32_t choiceIndex(const juce::AudioProcessorValueTreeState& state, const Parameters::Choice<N>& choice)
{
    return roundedRawValue(state, choice.id, 0, choice.lastIndex(), choice.defaultIndex);
}

// A choice's items as the host and the editor list them.
template <std::size_t N> juce::StringArray itemsOf(const Parameters::Choice<N>& choice)
{
    return juce::StringArray(choice.items.data(), static_cast<int>(N));
}

int32_t integerValue(const juce::AudioProcessorValueTreeState& state, const Parameters::Integer& parameter);

// A control's value clamped to 0..1, the default when it is missing or not finite.
float unitValue(const juce::AudioProcessorValueTreeState& state, const Parameters::Unit& unit);

// The bar count the "bars" choice stands for.
int32_t barCountOf(const juce::AudioProcessorValueTreeState& state);
