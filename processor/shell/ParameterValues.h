#pragma once

#include "Parameters.h"
#include "PatternContext.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

// Reads of raw parameter values that stand up to a missing parameter or a non-finite value; they only load
// atomics, so any thread may call them.

// The raw value, or the fall-back when the parameter is missing (null) or its value is not finite.
float rawValueOr(const std::atomic<float>* raw, float fallback);
float rawValueOr(const juce::AudioProcessorValueTreeState& state, const char* id, float fallback);

// The raw value (or the fall-back) rounded half away from zero and clamped to low..high.
int32_t roundedRawValue(const std::atomic<float>* raw, int32_t low, int32_t high, int32_t fallback);

// A choice's index, the default when the value is missing or not finite.
template <std::size_t N>
int32_t choiceIndex(const std::atomic<float>* raw, const Parameters::Choice<N>& choice)
{
    return roundedRawValue(raw, 0, choice.lastIndex(), choice.defaultIndex);
}

template <std::size_t N>
int32_t choiceIndex(const juce::AudioProcessorValueTreeState& state, const Parameters::Choice<N>& choice)
{
    return choiceIndex(state.getRawParameterValue(choice.id), choice);
}

// A choice's items as the host and the editor list them.
template <std::size_t N> juce::StringArray itemsOf(const Parameters::Choice<N>& choice)
{
    return juce::StringArray(choice.items.data(), static_cast<int>(N));
}

int32_t integerValue(const std::atomic<float>* raw, const Parameters::Integer& parameter);

// A control's value clamped to 0..1, the default when it is missing or not finite.
float unitValue(const juce::AudioProcessorValueTreeState& state, const Parameters::Unit& unit);

// The context the key, scale, bars and base-octave parameters ask for. Their values are looked up once, as
// a lookup by ID builds a juce::String: reading allocates nothing, so the audio thread may read it too.
class ContextParameters
{
  public:
    explicit ContextParameters(const juce::AudioProcessorValueTreeState& state);
    PatternContext read() const;

  private:
    const std::atomic<float>* key;
    const std::atomic<float>* scale;
    const std::atomic<float>* bars;
    const std::atomic<float>* octave;
};
