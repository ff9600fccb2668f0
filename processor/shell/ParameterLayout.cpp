#include "PluginProcessor.h"

namespace
{
constexpr int kParameterVersion = 1;

juce::ParameterID idFor(const char* id)
{
    return juce::ParameterID{id, kParameterVersion};
}

std::unique_ptr<juce::AudioParameterFloat> unitFloat(const char* id, const char* name, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(
        idFor(id), name, juce::NormalisableRange<float>(0.0f, 1.0f, 0.01f, 1.0f), defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TolvaneAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<juce::AudioParameterChoice>(
        idFor("key"), "Key",
        juce::StringArray{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}, 0));
    layout.add(std::make_unique<juce::AudioParameterChoice>(
        idFor("scale"), "Scale",
        juce::StringArray{"Major", "Natural Minor", "Harmonic Minor", "Dorian", "Phrygian", "Mixolydian",
                          "Aeolian", "Phrygian Dominant", "Minor Pentatonic"},
        1));
    layout.add(std::make_unique<juce::AudioParameterChoice>(
        idFor("genre"), "Genre",
        juce::StringArray{"Deep House", "Tech House", "Bass House", "Afro / Latin House", "Techno",
                          "Melodic / Prog House", "UK Garage / 2-Step", "Electro House"},
        0));
    layout.add(std::make_unique<juce::AudioParameterChoice>(
        idFor("bars"), "Bars", juce::StringArray{"1 Bar", "2 Bars", "4 Bars", "8 Bars"}, 1));
    layout.add(std::make_unique<juce::AudioParameterInt>(idFor("baseOctave"), "Base Octave", 1, 4, 2));
    layout.add(unitFloat("density", "Density", 0.5f));
    layout.add(unitFloat("swing", "Swing", 0.1f));
    layout.add(unitFloat("velocityRange", "Velocity Range", 0.4f));
    layout.add(unitFloat("noteLength", "Note Length", 0.5f));
    layout.add(unitFloat("octaveSpread", "Octave Spread", 0.3f));
    layout.add(unitFloat("restProb", "Rest Probability", 0.15f));
    layout.add(unitFloat("slideProb", "Slide Probability", 0.1f));
    layout.add(unitFloat("syncopation", "Syncopation", 0.3f));
    layout.add(unitFloat("randomness", "Randomness", 0.4f));
    return layout;
}
