// While the plug-in's own UI is open, it writes to the host every parameter whose value the host's port does
// not hold, in the parameter's own units: after a state restore that the host's ports do not know of, a host
// that shows and automates the ports would otherwise show stale values and, at its next port change, play
// them. The UI writes each value once the port holds it no more.
#include "Lv2TestUi.h"
#include "ParameterPortFixture.h"

#include <map>
#include <vector>

namespace
{
class HostedUiWriteBack : public ParameterPortFixture
{
  protected:
    // The last value the UI wrote to each port; every write one float in the port protocol.
    static std::map<uint32_t, float> lastWrites(const std::vector<Lv2TestUi::Write>& writes)
    {
        std::map<uint32_t, float> last;
        for (const auto& write : writes)
        {
            EXPECT_EQ(write.protocol, 0u) << "port " << write.port;
            EXPECT_EQ(write.bufferSize, sizeof(float)) << "port " << write.port;
            last[write.port] = write.value;
        }
        return last;
    }

    std::map<uint32_t, float> portsOf(const Values& values) const
    {
        std::map<uint32_t, float> ports;
        for (const auto& [symbol, value] : values)
            ports[host.parameter(symbol).port] = value;
        return ports;
    }

    // Idle calls with blocks between them, as a host's UI and audio threads run side by side.
    static void idleAndRun(Lv2TestUi& ui, Lv2TestHost::Instance& instance)
    {
        for (int call = 0; call < 4; ++call)
        {
            ui.idle();
            instance.run();
        }
    }
};

TEST_F(HostedUiWriteBack, RestoredValuesTheHostsPortsDoNotHold)
{
    struct Case
    {
        const char* what;
        Values restored; // besides the defaults
        bool restoreWhileOpen;
    };
    const std::vector<Case> cases{
        {"a choice, the octave and a control, restored while the UI is open",
         {{"scale", 3.0f}, {"baseOctave", 4.0f}, {"density", 0.7f}},
         true},
        {"every parameter at its maximum, restored before the UI opens", extremes(true), false},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        const std::string session = savedWith(testCase.restored);
        Lv2TestHost::Instance instance(host);
        instance.run();
        if (!testCase.restoreWhileOpen)
            instance.restoreState(session);
        Lv2TestUi ui(host, instance);
        if (testCase.restoreWhileOpen)
        {
            idleAndRun(ui, instance);
            EXPECT_TRUE(ui.takeWrites().empty()) << "written while the ports held every value";
            instance.restoreState(session);
        }

        idleAndRun(ui, instance);
        std::map<uint32_t, float> expected;
        for (const auto& [port, value] : portsOf(testCase.restored))
            if (value != instance.port(port))
                expected[port] = value;
        const auto written = lastWrites(ui.takeWrites());
        ASSERT_EQ(written.size(), expected.size()) << "ports written";
        for (const auto& [port, value] : expected)
        {
            const auto it = written.find(port);
            ASSERT_NE(it, written.end()) << "port " << port << " not written";
            EXPECT_NEAR(value, it->second, 1.0e-5f) << "port " << port;
        }

        // The host takes the writes into its ports: the plug-in plays on with the restored values, and the UI
        // has nothing more to write.
        for (const auto& [port, value] : written)
            instance.setPort(port, value);
        idleAndRun(ui, instance);
        EXPECT_TRUE(ui.takeWrites().empty()) << "written again once the ports held the values";
        expectSaved(changed(defaults(), testCase.restored), instance.saveState());
    }
}
} // namespace
