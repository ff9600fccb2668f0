#include "ParameterPorts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using tolvane::lv2::ParameterPorts;
using tolvane::lv2::PortWriteBack;

// Two parameters: the first a choice 0..10 (normalised value / 10), the second already normalised.
struct Plugin
{
    std::vector<float> normalised{0.0f, 0.5f};
    std::vector<float> hostPorts{0.0f, 0.5f};
    std::vector<int> applied;
    ParameterPorts ports{2};
    PortWriteBack writeBack{2};
    std::vector<std::pair<std::size_t, float>> written;

    Plugin()
    {
        for (std::size_t index = 0; index < hostPorts.size(); ++index)
            ports.connect(index, &hostPorts[index]);
    }

    static float normalise(std::size_t index, float plain) { return index == 0 ? plain / 10.0f : plain; }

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
    plugin.run();
    EXPECT_EQ(plugin.applied, (std::vector<int>{0, 1})) << "the first run takes every port";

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

TEST(ParameterPorts, ARestoredStateWinsOverPortsTheHostHasNotUpdated)
{
    Plugin plugin;
    plugin.run();
    plugin.applied.clear();

    // The host restores a state (key 5) while its ports still hold what they held.
    plugin.normalised[0] = 0.5f;
    plugin.ports.restored();
    plugin.run();
    EXPECT_TRUE(plugin.applied.empty());
    EXPECT_FLOAT_EQ(plugin.normalised[0], 0.5f);

    // The host moves the port afterwards: that is applied.
    plugin.hostPorts[0] = 2.0f;
    plugin.run();
    EXPECT_EQ(plugin.applied, (std::vector<int>{0}));
    EXPECT_FLOAT_EQ(plugin.normalised[0], 0.2f);
}

TEST(ParameterPorts, ARestoreThatMovesPortsInTheSameCycleKeepsTheStatesValues)
{
    // A host that sets its ports to the state's values along with the restore.
    Plugin plugin;
    plugin.run();
    plugin.applied.clear();
    plugin.normalised[0] = 0.3f;
    plugin.hostPorts[0] = 3.0f;
    plugin.ports.restored();
    plugin.run();
    EXPECT_TRUE(plugin.applied.empty());
    EXPECT_FLOAT_EQ(plugin.normalised[0], 0.3f);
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
    plugin.ports.restored();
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
