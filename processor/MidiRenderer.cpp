#include "PluginProcessor.h"

// Playback of the live pattern arrives with the renderer; until then the output is silent.
void TolvaneAudioProcessor::prepareToPlay(double newSampleRate, int)
{
    sampleRate = (newSampleRate > 0.0 && std::isfinite(newSampleRate)) ? newSampleRate : 44100.0;
}

void TolvaneAudioProcessor::releaseResources() {}

void TolvaneAudioProcessor::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer&)
{
    audio.clear();
}

void TolvaneAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& audio, juce::MidiBuffer&)
{
    audio.clear();
}
