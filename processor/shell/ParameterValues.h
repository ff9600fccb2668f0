#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// Reads of raw parameter values that stand up to a missing parameter or a non-finite value; they only load
// atomics, so any thread may call them.

// The raw value, or the fall-back when the parameter is missing or its value is not finite.
float rawValueOr(const juce::AudioProcessorValueTreeState& state, const char* id, float fallback);

// The raw value (or the fall-back) rounded half away from zero and clamped to low..high.
int32_t roundedRawValue(const juce::AudioProcessorValueTreeState& state, const char* id, int32_t low,
                        int32_t high, int32_t fallback);
