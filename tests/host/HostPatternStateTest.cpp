#include "HostFixture.h"
#include "HostPlayback.h"
#include "HostState.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* kThreeNotesXml =
    "<PATTERN version=\"2\" engine=\"2\" patternSeed=\"0\" key=\"0\" scale=\"1\" bars=\"2\" octave=\"2\" "
    "barLocks=\"0\" lastTemplate=\"-1\">"
    "<N s=\"0\" n=\"36\" v=\"0.8\" l=\"2.0\" g=\"0\"/><N s=\"6\" n=\"43\" v=\"0.5\" l=\"1.0\" g=\"0\"/>"
    "<N s=\"20\" n=\"39\" v=\"1.0\" l=\"4.0\" g=\"0\"/></PATTERN>";

// The host state with the plug-in's pattern replaced, as a local processor would save it.
juce::MemoryBlock hostStateWithPattern(const juce::MemoryBlock& hostState, const juce::String& patternXml)
{
    return editPluginState(hostState,
                           [&](juce::XmlElement& pluginState)
                           {
                               pluginState.deleteAllChildElementsWithTagName("PATTERN");
                               pluginState.addChildElement(juce::parseXML(patternXml).release());
                           });
}

class HostPatternState : public HostFormatTest
{
};

} // namespace

TEST_P(HostPatternState, SavedPatternPlaysTheSameInAFreshInstance)
{
    auto first = load();
    ASSERT_NE(first, nullptr);
    juce::MemoryBlock hostState;
    first->getStateInformation(hostState);
    const auto withPattern = hostStateWithPattern(hostState, kThreeNotesXml);
    ASSERT_GT(withPattern.getSize(), 8u);
    first->setStateInformation(withPattern.getData(), static_cast<int>(withPattern.getSize()));

    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    auto second = load();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));

    juce::MemoryBlock savedAgain;
    second->getStateInformation(savedAgain);
    EXPECT_EQ(savedAgain, saved);

    // A step at 120 bpm and 48 kHz is 6000 samples, so the two bars take 192000; 400 blocks cover them
    // and the start of the next pass. Swing moves only odd steps, and every step here is even.
    const auto played = playNotes(*first, 400);
    EXPECT_EQ(playNotes(*second, 400).joinIntoString("\n"), played.joinIntoString("\n"));
    ASSERT_GE(played.size(), 6);
    EXPECT_EQ(played[0], "on 36 at 0");
    EXPECT_TRUE(played.contains("on 43 at 36000")) << played.joinIntoString("\n");
    EXPECT_TRUE(played.contains("on 39 at 120000")) << played.joinIntoString("\n");
    EXPECT_TRUE(played.contains("on 36 at 192000")) << played.joinIntoString("\n");
}

TEST_P(HostPatternState, EveryNoteOfABarPlaysOnceOnItsSample)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    juce::MemoryBlock hostState;
    plugin->getStateInformation(hostState);
    const auto withBar = hostStateWithPattern(hostState, sixteenNoteBarXml());
    ASSERT_GT(withBar.getSize(), 8u);
    plugin->setStateInformation(withBar.getData(), static_cast<int>(withBar.getSize()));
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName(100) == "Swing")
            parameter->setValueNotifyingHost(0.0f);
    renderOneBlock(*plugin);

    // At 125 bpm a step is 5760 samples, 11.25 blocks of 512: every fourth step starts exactly on a block
    // boundary. 562 blocks hold the starts of steps 0 to 49.
    juce::StringArray expected;
    for (int step = 0; step < 50; ++step)
        expected.add("on " + juce::String(36 + step % 16) + " at " + juce::String(step * 5760));
    juce::StringArray noteOns;
    for (const auto& event : playNotes(*plugin, 562, 125.0))
        if (event.startsWith("on "))
            noteOns.add(event);
    EXPECT_EQ(noteOns.joinIntoString("\n"), expected.joinIntoString("\n"));
}

INSTANTIATE_TEST_SUITE_P(Formats, HostPatternState,
                         ::testing::Values(HostedPlugin::Format::vst3, HostedPlugin::Format::lv2),
                         [](const auto& paramInfo)
                         { return std::string(HostedPlugin::nameOf(paramInfo.param)); });
