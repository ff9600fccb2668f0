/*
 * Plays a hosted plug-in the way a host would. playNotes installs a fake play head, prepares the
 * plug-in, and calls processBlock in 512-sample blocks at 48 kHz, moving the play head to each
 * block's start and recording note-ons and note-offs as text at absolute sample positions.
 * Afterwards it releases the plug-in and clears the play head. sixteenNoteBarXml builds PATTERN
 * XML for the plug-in's state.
 */
#include "HostPlayback.h"

#include "FakePlayHead.h"

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
} // namespace

juce::StringArray playNotes(juce::AudioPluginInstance& plugin, int blocks, double bpm)
{
    FakePlayHead playHead;
    playHead.bpm = bpm;
    juce::int64 samplePosition = 0;
    plugin.setPlayHead(&playHead);
    plugin.prepareToPlay(kSampleRate, kBlockSize);
    juce::AudioBuffer<float> audio(plugin.getTotalNumOutputChannels(), kBlockSize);
    juce::StringArray events;
    for (int block = 0; block < blocks; ++block)
    {
        playHead.moveToSample(samplePosition, kSampleRate);
        juce::MidiBuffer midi;
        plugin.processBlock(audio, midi);
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            if (message.isNoteOnOrOff())
                events.add(juce::String(message.isNoteOn() ? "on " : "off ") +
                           juce::String(message.getNoteNumber()) + " at " +
                           juce::String(samplePosition + metadata.samplePosition));
        }
        samplePosition += kBlockSize;
    }
    plugin.releaseResources();
    // The play head lives on this function's stack, so the plug-in must not keep a pointer to it
    // after the function returns.
    plugin.setPlayHead(nullptr);
    return events;
}

juce::String sixteenNoteBarXml(int key, int scale, int octave)
{
    juce::String xml;
    xml << "<PATTERN version=\"2\" engine=\"2\" patternSeed=\"0\" key=\"" << key << "\" scale=\"" << scale
        << "\" bars=\"1\" octave=\"" << octave << "\" barLocks=\"0\" lastTemplate=\"-1\">";
    for (int step = 0; step < 16; ++step)
        xml << "<N s=\"" << step << "\" n=\"" << 36 + step << "\" v=\"1.0\" l=\"1.0\" g=\"0\"/>";
    return xml + "</PATTERN>";
}
