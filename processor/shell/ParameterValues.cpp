/*
 * Turns raw parameter atomics into usable values. Missing or non-finite reads fall back to a
 * default, integers and choice indices are rounded and clamped, and unit controls are clamped to
 * 0..1. ContextParameters finds four atomic pointers once and turns them into a PatternContext on
 * each read.
 */
#include "ParameterValues.h"

#include <algorithm>
#include <cmath>

float rawValueOr(const std::atomic<float>* raw, float fallback)
{
    if (raw == nullptr)
        return fallback;
    const float value = raw->load();
    return std::isfinite(value) ? value : fallback;
}

float rawValueOr(const juce::AudioProcessorValueTreeState& state, const char* id, float fallback)
{
    return rawValueOr(state.getRawParameterValue(id), fallback);
}

int32_t roundedRawValue(const std::atomic<float>* raw, int32_t low, int32_t high, int32_t fallback)
{
    // lroundf rounds half away from zero: 2.5 gives 3, and a stored 9.6 with high 7 ends up as 7
    // after the clamp.
    const long rounded = std::lroundf(rawValueOr(raw, static_cast<float>(fallback)));
    return static_cast<int32_t>(std::clamp(rounded, static_cast<long>(low), static_cast<long>(high)));
}

int32_t integerValue(const std::atomic<float>* raw, const Parameters::Integer& parameter)
{
    return roundedRawValue(raw, parameter.min, parameter.max, parameter.defaultValue);
}

float unitValue(const juce::AudioProcessorValueTreeState& state, const Parameters::Unit& unit)
{
    // The clamp comes after the fallback, so a stored value outside 0..1 still yields a usable
    // amount.
    return std::clamp(rawValueOr(state, unit.id, unit.defaultValue), 0.0f, 1.0f);
}

ContextParameters::ContextParameters(const juce::AudioProcessorValueTreeState& state)
    : key(state.getRawParameterValue(Parameters::kKey.id)),
      scale(state.getRawParameterValue(Parameters::kScale.id)),
      bars(state.getRawParameterValue(Parameters::kBars.id)),
      octave(state.getRawParameterValue(Parameters::kBaseOctave.id))
{
}

PatternContext ContextParameters::read() const
{
    PatternContext context;
    context.key = choiceIndex(key, Parameters::kKey);
    context.scale = choiceIndex(scale, Parameters::kScale);
    // The bars choice is an index into kBarCounts, not a bar count; it is clamped to the choice's
    // last index before the lookup.
    context.bars = BasslineGen::kBarCounts[static_cast<size_t>(choiceIndex(bars, Parameters::kBars))];
    context.octave = integerValue(octave, Parameters::kBaseOctave);
    return context;
}
