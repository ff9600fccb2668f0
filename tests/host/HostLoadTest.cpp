/*
 * Checks, once per format, what a host sees after loading the plug-in: its name and buses, its
 * fourteen automatable parameters with their defaults, a silent block that passes MIDI through,
 * and state that survives a save and a restore into a fresh instance. ownParameters reduces the
 * host's parameter list to the plug-in's own, keyed by name, and the tests look parameters up
 * there rather than by position. Each test starts with an instance that LoadedPluginTest has
 * loaded and prepared.
 */
#include "HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
struct ExpectedParameter
{
    const char* name;
    // The value getValue must return before anything changes the parameter.
    float defaultNormalised;
};

// Defaults as normalised values: choices and the integer spread their raw range over 0..1.
const ExpectedParameter kExpectedParameters[] = {
    {"Key", 0.0f},           {"Scale", 1.0f / 8.0f},       {"Genre", 0.0f},
    {"Bars", 1.0f / 3.0f},   {"Base Octave", 1.0f / 3.0f}, {"Density", 0.5f},
    {"Swing", 0.1f},         {"Velocity Range", 0.4f},     {"Note Length", 0.5f},
    {"Octave Spread", 0.3f}, {"Rest Probability", 0.15f},  {"Slide Probability", 0.1f},
    {"Syncopation", 0.3f},   {"Randomness", 0.4f},
};

// The parameters a host offers for automation, by name: an LV2 host lists them in its own order. The host
// may add a bypass parameter of its own, and the VST3 wrapper adds controller parameters that carry MIDI
// controllers in; Tolvane's parameters are the others.
std::map<juce::String, juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& plugin)
{
    // Keyed by name, so lookups do not depend on the host's order. If two parameters share a name,
    // only the last one is kept.
    std::map<juce::String, juce::AudioProcessorParameter*> own;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && parameter->isAutomatable())
            own[parameter->getName(100)] = parameter;
    return own;
}

class HostLoad : public LoadedPluginTest
{
};
} // namespace

TEST_P(HostLoad, DescribesItselfAsTolvaneWithMidiInAndOut)
{
    EXPECT_EQ(plugin->getName(), "Tolvane");
    EXPECT_TRUE(plugin->acceptsMidi());
    EXPECT_TRUE(plugin->producesMidi());
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
}

TEST_P(HostLoad, ExposesTheFourteenParametersWithTheirDefaults)
{
    const auto parameters = ownParameters(*plugin);
    // Requiring exactly 14 means an extra automatable parameter fails the test, not only a missing
    // one.
    EXPECT_EQ(parameters.size(), 14u);
    for (const auto& expected : kExpectedParameters)
    {
        const auto found = parameters.find(expected.name);
        ASSERT_NE(found, parameters.end()) << expected.name;
        // For example, Scale's default of 1/8 is index 1 of its 9 entries, and Bars' default of
        // 1/3 is index 1 of 4. The 1e-4 tolerance absorbs float rounding of such fractions.
        EXPECT_NEAR(found->second->getValue(), expected.defaultNormalised, 1.0e-4) << expected.name;
    }
    // What else a host lists is the VST3 wrapper's controller parameters, which it cannot automate.
    for (auto* parameter : plugin->getParameters())
    {
        // A parameter that is neither the bypass nor automatable passes only under VST3, and only
        // when its name starts with MIDI CC.
        if (parameter != plugin->getBypassParameter() && !parameter->isAutomatable())
        {
            EXPECT_TRUE(GetParam() == HostedPlugin::Format::vst3 &&
                        parameter->getName(100).startsWith("MIDI CC"))
                << parameter->getName(100);
        }
    }
}

TEST_P(HostLoad, ProcessBlockIsSilentAndPassesMidiThrough)
{
    plugin->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> audio(2, 512);
    // Both channels are filled with 0.5, so a zero magnitude afterwards shows that the plug-in
    // wrote silence rather than leaving the buffer untouched.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            audio.setSample(channel, i, 0.5f);
    // VST3 carries all but the note through the plug-in's controller parameters, which a host sets at
    // the start of the block.
    const std::pair<juce::MidiMessage, int> incoming[] = {
        {juce::MidiMessage::noteOn(3, 60, static_cast<juce::uint8>(100)), 17},
        {juce::MidiMessage::controllerEvent(2, 1, 90), 0},
        {juce::MidiMessage::controllerEvent(2, 64, 127), 0},
        {juce::MidiMessage::pitchWheel(4, 12000), 0},
        {juce::MidiMessage::channelPressureChange(5, 77), 0},
    };
    juce::MidiBuffer midi;
    for (const auto& [message, offset] : incoming)
        midi.addEvent(message, offset);

    plugin->processBlock(audio, midi);

    // Only channel 0 is measured, over all 512 samples.
    EXPECT_EQ(audio.getMagnitude(0, 512), 0.0f);
    std::vector<juce::String> passedOut;
    // Each event becomes its raw bytes in hex plus its sample offset, so a message that was
    // altered or moved to another offset does not match.
    for (const auto metadata : midi)
        passedOut.push_back(juce::String::toHexString(metadata.data, metadata.numBytes) + " at " +
                            juce::String(metadata.samplePosition));
    for (const auto& [message, offset] : incoming)
    {
        const auto expected = juce::String::toHexString(message.getRawData(), message.getRawDataSize()) +
                              " at " + juce::String(offset);
        // Each incoming message must appear exactly once, so duplicates fail as well as losses.
        // Other events the plug-in adds are not checked.
        EXPECT_EQ(std::count(passedOut.begin(), passedOut.end(), expected), 1)
            << expected << " in:\n"
            << juce::StringArray(passedOut.data(), static_cast<int>(passedOut.size())).joinIntoString("\n");
    }
    plugin->releaseResources();
}

TEST_P(HostLoad, StateRoundTripsThroughTheHost)
{
    auto parameters = ownParameters(*plugin);
    ASSERT_EQ(parameters.size(), 14u);
    // 5/11 is index 5 of Key's 12 entries. Density at 0.73 moves a continuous value away from its
    // 0.5 default.
    parameters["Key"]->setValueNotifyingHost(5.0f / 11.0f); // F
    parameters["Density"]->setValueNotifyingHost(0.73f);
    // The rendered block hands both changes to the plug-in before its state is saved.
    renderOneBlock(*plugin);

    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    ASSERT_GT(saved.getSize(), 8u);

    // load gives a second, separately prepared instance, so nothing can carry over except the
    // saved bytes.
    auto restored = load();
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    renderOneBlock(*restored);
    auto restoredParameters = ownParameters(*restored);
    ASSERT_EQ(restoredParameters.size(), 14u);
    EXPECT_NEAR(restoredParameters["Key"]->getValue(), 5.0f / 11.0f, 1.0e-4);
    EXPECT_NEAR(restoredParameters["Density"]->getValue(), 0.73f, 1.0e-4);

    juce::MemoryBlock savedAgain;
    restored->getStateInformation(savedAgain);
    // The second save must equal the first byte for byte, which shows the restore neither lost nor
    // added anything the state holds.
    EXPECT_EQ(savedAgain, saved);
}

INSTANTIATE_TEST_SUITE_P(Formats, HostLoad,
                         ::testing::Values(HostedPlugin::Format::vst3, HostedPlugin::Format::lv2),
                         [](const auto& formatInfo)
                         { return std::string(HostedPlugin::nameOf(formatInfo.param)); });
