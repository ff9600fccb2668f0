#include "ParameterPorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

using tolvane::lv2::ParameterPorts;
using tolvane::lv2::PortWriteBack;

// Two parameters held on their steps, as the plug-in's are: the first a choice 0..10 (normalised value / 10),
// the second a control 0..1 in steps of 0.01.
struct Plugin
{
    explicit Plugin(std::vector<float> declaredDefaults = {0.0f, 0.5f})
        : hostPorts(declaredDefaults), ports(normalisedAll(declaredDefaults))
    {
        normalised = normalisedAll(declaredDefaults);
        for (std::size_t index = 0; index < hostPorts.size(); ++index)
            ports.connect(index, &hostPorts[index]);
    }

    static float normalise(std::size_t index, float plain)
    {
        return index == 0 ? std::round(std::clamp(plain, 0.0f, 10.0f)) / 10.0f
                          : std::round(std::clamp(plain, 0.0f, 1.0f) * 100.0f) / 100.0f;
    }

    static std::vector<float> normalisedAll(std::vector<float> plain)
    {
        for (std::size_t index = 0; index < plain.size(); ++index)
            plain[index] = normalise(index, plain[index]);
        return plain;
    }

    std::vector<float> normalised;
    std::vector<float> hostPorts; // a host gives each port the declared default
    std::vector<int> applied;
    ParameterPorts ports;
    PortWriteBack writeBack{2};
    std::vector<std::pair<std::size_t, float>> written;

    void run()
    {
        ports.take(
            [this](std::size_t index, float plain)
            {
                applied.push_back(static_cast<int>(index));
                return normalised[index] = normalise(index, plain);
            },
            [](std::size_t index, float plain) { return normalise(index, plain); });
    }

    void idle()
    {
        writeBack.update(
            ports, [this](std::size_t index) { return normalised[index]; },
            [this](std::size_t index, float value) { written.emplace_back(index, value); });
    }

    // What a host does with a write from the interface: its port holds the value from the next run.
    void hostTakesWrites()
    {
        for (const auto& [index, value] : written)
            hostPorts[index] = index == 0 ? value * 10.0f : value;
    }
};

TEST(ParameterPorts, TakesAPortWhenItChangesAndIgnoresValuesThatAreNotNumbers)
{
    Plugin plugin;
    plugin.hostPorts = {4.0f, 0.5f}; // a host that sets the first port before the plug-in runs
    plugin.run();
    EXPECT_EQ(plugin.applied, (std::vector<int>{0})) << "only the port that left its default";
    EXPECT_FLOAT_EQ(plugin.normalised[0], 0.4f);

    plugin.applied.clear();
    plugin.run();
    EXPECT_TRUE(plugin.applied.empty()) << "a port that keeps its value is not applied again";

    plugin.normalised[1] = 0.9f; // moved by the plug-in, not by the host
    plugin.run();
    EXPECT_FLOAT_EQ(plugin.normalised[1], 0.9f)
        << "a port that did not move does not undo the plug-in's value";

    plugin.hostPorts[0] = 7.0f;
    plugin.hostPorts[1] = std::nanf("");
    plugin.run();
    EXPECT_EQ(plugin.applied, (std::vector<int>{0}));
    EXPECT_FLOAT_EQ(plugin.normalised[0], 0.7f);
    EXPECT_FLOAT_EQ(plugin.normalised[1], 0.9f);
}

// A host restores a state (the first parameter at 5) and sets the first port to `portAfter` along with it or
// not; the plug-in may have run before the restore or not.
struct RestoreCase
{
    const char* name;
    bool ranBefore;
    float portBefore, portAfter;
    float expectedNormalised;
};

TEST(ParameterPorts, APortTheHostLeavesAloneNeverUndoesARestoredState)
{
    const RestoreCase cases[] = {
        {"ports at their defaults, a state saved before there were ports", false, 0.0f, 0.0f, 0.5f},
        {"ports the host keeps from before, while running", true, 2.0f, 2.0f, 0.5f},
        {"ports the host sets with the state (a saved session)", false, 0.0f, 5.0f, 0.5f},
        {"a port the host set after the state was saved", false, 0.0f, 8.0f, 0.8f},
        {"a port the host sets with the state, while running", true, 2.0f, 8.0f, 0.8f},
    };
    for (const auto& c : cases)
    {
        Plugin plugin;
        plugin.hostPorts[0] = c.portBefore;
        if (c.ranBefore)
            plugin.run();
        plugin.normalised[0] = 0.5f; // the restore
        plugin.hostPorts[0] = c.portAfter;
        plugin.run();
        EXPECT_FLOAT_EQ(plugin.normalised[0], c.expectedNormalised) << c.name;

        plugin.hostPorts[0] = 3.0f; // the host moves the port afterwards: that is applied
        plugin.run();
        EXPECT_FLOAT_EQ(plugin.normalised[0], 0.3f) << c.name;
    }
}

// A host that leaves a port alone writes it back, when it saves and restores it, in its own float formatting;
// a port counts as moved only when that names another value of the parameter.
TEST(ParameterPorts, APortMovesOnlyWhenItNamesAnotherValueOfTheParameter)
{
    struct Case
    {
        const char* what;
        std::size_t index;
        const char* written;
        bool moved;
    };
    const Case cases[] = {
        {"the declared default, the control's 0.1 after its steps", 1, "0.099999994", false},
        {"eight decimals, as lilv writes it (jalv's save, JUCE's LV2 host)", 1, "0.09999999", false},
        {"the shortest decimal", 1, "0.1", false},
        {"the float widened to a double, seventeen digits", 1, "0.10000000149011612", false},
        {"the next step up", 1, "0.11", true},
        {"the next step down", 1, "0.09", true},
        {"the choice's declared default", 0, "2", false},
        {"the choice's default a float above", 0, "2.0000002", false},
        {"the choice's default a float below", 0, "1.9999999", false},
        {"the next choice", 0, "3", true},
    };
    for (const auto& c : cases)
    {
        Plugin plugin({2.0f, 0.099999994f});
        plugin.run();
        const std::vector<float> restored{0.7f, 0.5f};
        plugin.normalised = restored;
        plugin.hostPorts[c.index] = std::strtof(c.written, nullptr);
        plugin.run();
        const auto expected =
            c.moved ? Plugin::normalise(c.index, plugin.hostPorts[c.index]) : restored[c.index];
        EXPECT_FLOAT_EQ(plugin.normalised[c.index], expected) << c.what << ": " << c.written;
        EXPECT_FLOAT_EQ(plugin.normalised[1 - c.index], restored[1 - c.index]) << c.what;
    }
}

TEST(PortWriteBack, TellsTheHostOnceWhatItsPortsDoNotHold)
{
    Plugin plugin;
    plugin.idle();
    EXPECT_TRUE(plugin.written.empty()) << "before the plug-in has run, what the host holds is not known";

    plugin.run();
    plugin.idle();
    EXPECT_TRUE(plugin.written.empty()) << "nothing differs";

    // A restored state the host's ports do not know of.
    plugin.normalised = {0.5f, 0.25f};
    plugin.run();
    plugin.idle();
    plugin.idle();
    ASSERT_EQ(plugin.written.size(), 2u) << "each value once, however often the host idles";
    EXPECT_FLOAT_EQ(plugin.written[0].second, 0.5f);
    EXPECT_FLOAT_EQ(plugin.written[1].second, 0.25f);

    plugin.hostTakesWrites();
    plugin.written.clear();
    plugin.run();
    plugin.idle();
    EXPECT_TRUE(plugin.written.empty()) << "the host holds the values now";
}

TEST(PortWriteBack, DoesNotEchoTheHostsAutomationAndWritesAKnobMovedBackAfterIt)
{
    Plugin plugin;
    plugin.run();
    plugin.idle();

    plugin.normalised[1] = 0.8f; // the user turns a knob in the editor
    plugin.idle();
    plugin.hostTakesWrites();
    plugin.run();

    plugin.hostPorts[1] = 0.1f; // then the host's automation moves it
    plugin.run();
    plugin.idle();
    ASSERT_EQ(plugin.written.size(), 1u) << "what the host set is not written back";

    plugin.normalised[1] = 0.8f; // the user turns it back to the value written before
    plugin.idle();
    ASSERT_EQ(plugin.written.size(), 2u);
    EXPECT_FLOAT_EQ(plugin.written[1].second, 0.8f);
}

} // namespace
