#include "ParameterValues.h"

#include <algorithm>
#include <cmath>

float rawValueOr(const juce::AudioProcessorValueTreeState& state, const char* id, float fallback)
{
    const auto* raw = state.getRawParameterValue(id);
    if (raw == nullptr)
        return fallback;
    const float value = raw->load();
    return std::isfinite(value) ? value : fallback;
}

int32_t roundedRawValue(const juce::AudioProcessorValueTreeState& state, const char* id, int32_t low,
                        int32_t high, int32_t fallback)
{
    const long rounded = std::lroundf(rawValueOr(state, id, static_cast<float>(fallback)));
    return static_cast<int32_t>(std::clamp(rounded, static_cast<long>(low), static_cast<long>(high)));
}

int32_t integerValue(const juce::AudioProcessorValueTreeState& state, const Parameters::Integer& parameter)
{
    return roundedRawValue(state, parameter.id, parameter.min, parameter.max, parameter.defaultValue);
}

float unitValue(const juce::AudioProcessorValueTreeState& state, const Parameters::Unit& unit)
{
    return std::clamp(rawValueOr(state, unit.id, unit.defaultValue), 0.0f, 1.0f);
}

int32_t barCountOf(const juce::AudioProcessorValueTreeState& state)
{
    return BasslineGen::kBarCounts[static_cast<size_t>(choiceIndex(state, Parameters::kBars))];
}
