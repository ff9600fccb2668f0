#include "HostFixture.h"
#include "HostPlayback.h"
#include "HostState.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

// A state whose settings the host's ports do not hold, restored and played: the plug-in plays the state's
// settings. JUCE's LV2 host saves each port's float as lilv writes it, in eight decimals, and restores it so,
// also in prepareToPlay, which re-creates the plug-in from its saved state: a port it never moved comes back
// a float away from the declared default (0.099999994 as 0.09999999).
namespace
{
using Settings = std::map<juce::String, float>;

// The host state without the ports' values, as an older version's LV2 saved one; a VST3 state holds none.
juce::MemoryBlock withoutPortValues(const juce::MemoryBlock& hostState)
{
    const auto turtle = hostState.toString();
    const int ports = turtle.indexOf("\tlv2:port [");
    const int pluginState = turtle.indexOf("\tstate:state [");
    if (ports < 0 || pluginState < ports)
        return hostState;
    const auto older = turtle.replaceSection(ports, pluginState - ports, {});
    return juce::MemoryBlock(older.toRawUTF8(), older.getNumBytesAsUTF8());
}

// The host state with the plug-in's own settings and a one-bar pattern made for them.
juce::MemoryBlock withSettings(const juce::MemoryBlock& hostState, const Settings& settings)
{
    return editPluginState(
        hostState,
        [&](juce::XmlElement& pluginState)
        {
            for (auto* parameter : pluginState.getChildWithTagNameIterator("PARAM"))
                parameter->setAttribute("value", settings.at(parameter->getStringAttribute("id")));
            pluginState.deleteAllChildElementsWithTagName("PATTERN");
            pluginState.addChildElement(
                juce::parseXML(sixteenNoteBarXml(static_cast<int>(settings.at("key")),
                                                 static_cast<int>(settings.at("scale")),
                                                 static_cast<int>(settings.at("baseOctave"))))
                    .release());
        });
}

juce::MemoryBlock stateOf(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    return state;
}

void restore(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

// Two passes of the one-bar pattern at 120 BPM, a step 6000 samples: every odd step late by its swing.
juce::StringArray expectedNoteOns(float swing)
{
    juce::StringArray expected;
    for (int step = 0; step < 32; ++step)
    {
        const auto late = step % 2 == 1 ? juce::roundToInt(swing * 0.66 * 6000.0) : 0;
        expected.add("on " + juce::String(36 + step % 16) + " at " + juce::String(step * 6000 + late));
    }
    return expected;
}

class HostRestoredSettings : public HostFormatTest
{
};
} // namespace

TEST_P(HostRestoredSettings, PlayTheStatesSettings)
{
    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    for (const float swing : {0.0f, 0.5f})
    {
        const Settings settings{{"key", 7.0f},           {"scale", 3.0f},         {"genre", 2.0f},
                                {"bars", 0.0f},          {"baseOctave", 3.0f},    {"density", 0.7f},
                                {"swing", swing},        {"velocityRange", 0.6f}, {"noteLength", 0.8f},
                                {"octaveSpread", 0.55f}, {"restProb", 0.05f},     {"slideProb", 0.45f},
                                {"syncopation", 0.65f},  {"randomness", 0.2f}};
        const auto older = withoutPortValues(withSettings(stateOf(*fresh), settings));
        ASSERT_GT(older.getSize(), 8u);
        // The older state restored and saved again before anything played: the host's ports as it left them.
        auto host = load();
        ASSERT_NE(host, nullptr);
        restore(*host, older);
        const auto savedAgain = stateOf(*host);

        const std::vector<std::pair<const char*, juce::MemoryBlock>> states{
            {"the plug-in's text alone", older}, {"saved again before playing", savedAgain}};
        for (const auto& [what, state] : states)
        {
            SCOPED_TRACE(juce::String(what) + ", swing " + juce::String(swing));
            auto plugin = load();
            ASSERT_NE(plugin, nullptr);
            restore(*plugin, state);
            juce::StringArray noteOns;
            for (const auto& event : playNotes(*plugin, 400))
                if (event.startsWith("on ") && noteOns.size() < 32)
                    noteOns.add(event);
            EXPECT_EQ(noteOns.joinIntoString("\n"), expectedNoteOns(swing).joinIntoString("\n"));

            const auto played = pluginStateOf(stateOf(*plugin));
            ASSERT_NE(played, nullptr);
            for (auto* parameter : played->getChildWithTagNameIterator("PARAM"))
            {
                const auto id = parameter->getStringAttribute("id");
                EXPECT_NEAR(parameter->getDoubleAttribute("value"), settings.at(id), 1.0e-5) << id;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HostRestoredSettings,
                         ::testing::Values(HostedPlugin::Format::vst3, HostedPlugin::Format::lv2),
                         [](const auto& paramInfo)
                         { return std::string(HostedPlugin::nameOf(paramInfo.param)); });
