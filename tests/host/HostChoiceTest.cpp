/*
 * Checks, once per plug-in format, that the Key, Scale, Genre and Bars choice parameters show a
 * host their labels, and that a value a host sets reaches the plug-in's own saved state. The
 * kChoices table drives both tests. Each entry gives the name a host sees, the id the plug-in
 * saves it under, and its labels in order. A choice with n labels puts entry i at the normalised
 * value i/(n-1). savedValue reads the plug-in's value back out of the host's state by unwrapping
 * it with pluginStateWithin.
 */
#include "HostFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One choice parameter: name is what getName returns to a host, id is the PARAM id in the
// plug-in's saved XML, and labels are the texts in index order.
struct Choice
{
    const char* name;
    const char* id;
    std::vector<juce::String> labels;
};

const Choice kChoices[] = {
    {"Key", "key", {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}},
    {"Scale",
     "scale",
     {"Major", "Natural Minor", "Harmonic Minor", "Dorian", "Phrygian", "Mixolydian", "Aeolian",
      "Phrygian Dominant", "Minor Pentatonic"}},
    {"Genre",
     "genre",
     {"Deep House", "Tech House", "Bass House", "Afro / Latin House", "Techno", "Melodic / Prog House",
      "UK Garage / 2-Step", "Electro House"}},
    {"Bars", "bars", {"1 Bar", "2 Bars", "4 Bars", "8 Bars"}},
};

// Linear search by the name a host shows, cut to 100 characters. The first match wins, and null
// means none, which the tests turn into a failing assertion.
juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(100) == name)
            return parameter;
    return nullptr;
}

// The plug-in's own state inside the host's: a VST3 host keeps the component state, an LV2 host the plug-in's
// state string, both in JUCE's base64.
juce::MemoryBlock pluginStateWithin(const juce::MemoryBlock& hostState)
{
    // The state is first tried as JUCE's binary XML, which is how the VST3 state is stored, and
    // the IComponent element's text is taken. If that fails, the quoted text after the first
    // StateString> in the raw bytes is cut out instead.
    juce::String encoded;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(),
                                                                static_cast<int>(hostState.getSize())))
        encoded = xml->getChildElementAllSubText("IComponent", {});
    else
        encoded = hostState.toString()
                      .fromFirstOccurrenceOf("StateString>", false, false)
                      .fromFirstOccurrenceOf("\"", false, false)
                      .upToFirstOccurrenceOf("\"", false, false);
    juce::MemoryBlock state;
    // trim drops any whitespace around the base64 text before it is decoded.
    state.fromBase64Encoding(encoded.trim());
    return state;
}

// The plug-in's own value, as it saves it: the host's copy of a parameter could differ from it.
double savedValue(juce::AudioPluginInstance& plugin, const char* id)
{
    // -1 is no valid choice index, so a missing state or PARAM makes the equality check fail
    // instead of passing by chance.
    constexpr double missing = -1.0;
    juce::MemoryBlock hostState;
    plugin.getStateInformation(hostState);
    const auto state = pluginStateWithin(hostState);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    if (xml == nullptr)
        return missing;
    // The first PARAM whose id matches supplies its value attribute, which is the raw index, not
    // the normalised value.
    for (const auto* parameter : xml->getChildWithTagNameIterator("PARAM"))
        if (parameter->getStringAttribute("id") == id)
            return parameter->getDoubleAttribute("value", missing);
    return missing;
}

class HostChoices : public LoadedPluginTest
{
  protected:
    void SetUp() override
    {
        LoadedPluginTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so plugin can still
        // be null here.
        if (plugin != nullptr)
            plugin->prepareToPlay(48000.0, 512);
    }
};
} // namespace

TEST_P(HostChoices, EachChoiceOffersItsOwnLabels)
{
    for (const auto& choice : kChoices)
    {
        auto* parameter = parameterNamed(*plugin, choice.name);
        ASSERT_NE(parameter, nullptr) << choice.name;
        // last is n-1. For Bars, with 4 labels, last is 3 and "2 Bars" (index 1) is asked for at
        // 1/3.
        const auto last = static_cast<float>(choice.labels.size() - 1);
        std::vector<juce::String> offered;
        for (size_t index = 0; index < choice.labels.size(); ++index)
            offered.push_back(parameter->getText(static_cast<float>(index) / last, 100));
        EXPECT_EQ(offered, choice.labels) << choice.name;
    }
}

TEST_P(HostChoices, SettingAChoiceGivesThePluginThatEntry)
{
    for (const auto& choice : kChoices)
    {
        auto* parameter = parameterNamed(*plugin, choice.name);
        ASSERT_NE(parameter, nullptr) << choice.name;
        const auto last = static_cast<int>(choice.labels.size() - 1);
        // Counting down from the last entry changes the value at every step. Each set is followed
        // by a rendered block before the state is read.
        for (int index = last; index >= 0; --index)
        {
            parameter->setValueNotifyingHost(static_cast<float>(index) / static_cast<float>(last));
            renderOneBlock(*plugin);
            // The saved value is the raw index. For example, Key set to 5/11 must save 5.
            EXPECT_DOUBLE_EQ(savedValue(*plugin, choice.id), static_cast<double>(index))
                << choice.name << " " << index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HostChoices,
                         ::testing::Values(HostedPlugin::Format::vst3, HostedPlugin::Format::lv2),
                         [](const auto& formatInfo)
                         { return std::string(HostedPlugin::nameOf(formatInfo.param)); });
