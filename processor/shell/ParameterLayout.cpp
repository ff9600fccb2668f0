/*
 * Builds the processor's parameter list: the key, scale, genre and bars choices, the base-octave
 * integer and one 0..1 float for each entry of kUnits. Every parameter ID carries version 1.
 */
#include "ParameterValues.h"
#include "PluginProcessor.h"

namespace
{
// Part of every parameter's ID as the host sees it, so changing it changes all of them.
constexpr int kParameterVersion = 1;

juce::ParameterID idFor(const char* id)
{
    return juce::ParameterID{id, kParameterVersion};
}

template <std::size_t N> std::unique_ptr<juce::AudioParameterChoice> choice(const Parameters::Choice<N>& spec)
{
    return std::make_unique<juce::AudioParameterChoice>(idFor(spec.id), spec.name, itemsOf(spec),
                                                        spec.defaultIndex);
}

std::unique_ptr<juce::AudioParameterFloat> unitFloat(const Parameters::Unit& spec)
{
    // Steps of 0.01 with skew 1.0: the control is linear and snaps to hundredths.
    return std::make_unique<juce::AudioParameterFloat>(
        idFor(spec.id), spec.name, juce::NormalisableRange<float>(0.0f, 1.0f, 0.01f, 1.0f),
        spec.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TolvaneAudioProcessor::createParameterLayout()
{
    using namespace Parameters;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(choice(kKey));
    layout.add(choice(kScale));
    layout.add(choice(kGenre));
    layout.add(choice(kBars));
    layout.add(std::make_unique<juce::AudioParameterInt>(
        idFor(kBaseOctave.id), kBaseOctave.name, kBaseOctave.min, kBaseOctave.max, kBaseOctave.defaultValue));
    for (const auto& unit : kUnits)
        layout.add(unitFloat(unit));
    return layout;
}
