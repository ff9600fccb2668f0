// The built LV2's parameters are input control ports in the parameters' own units. A port's new value is
// taken; a state restore is not undone by the values the host's ports still hold, while a later move of a
// port applies again. Hosts that keep no other parameter values (Ardour's controls, automation lanes, Lua)
// read and write these ports.
#include "ParameterPortFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
using HostedParameterPorts = ParameterPortFixture;

TEST_F(HostedParameterPorts, AreTheParametersInOrder)
{
    const std::vector<std::pair<std::string, std::string>> expected{{"key", "Key"},
                                                                    {"scale", "Scale"},
                                                                    {"genre", "Genre"},
                                                                    {"bars", "Bars"},
                                                                    {"baseOctave", "Base Octave"},
                                                                    {"density", "Density"},
                                                                    {"swing", "Swing"},
                                                                    {"velocityRange", "Velocity Range"},
                                                                    {"noteLength", "Note Length"},
                                                                    {"octaveSpread", "Octave Spread"},
                                                                    {"restProb", "Rest Probability"},
                                                                    {"slideProb", "Slide Probability"},
                                                                    {"syncopation", "Syncopation"},
                                                                    {"randomness", "Randomness"}};
    const auto& parameters = host.getParameters();
    ASSERT_EQ(parameters.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index)
    {
        EXPECT_EQ(parameters[index].symbol, expected[index].first);
        EXPECT_EQ(parameters[index].name, expected[index].second);
        if (index > 0)
        {
            EXPECT_EQ(parameters[index].port, parameters[index - 1].port + 1) << parameters[index].symbol;
        }
    }
    // In the parameters' own units, not 0..1.
    EXPECT_FLOAT_EQ(host.parameter("key").maximum, 11.0f);
    EXPECT_FLOAT_EQ(host.parameter("baseOctave").minimum, 1.0f);
    EXPECT_FLOAT_EQ(host.parameter("baseOctave").maximum, 4.0f);
    EXPECT_FLOAT_EQ(host.parameter("baseOctave").fallback, 2.0f);
}

TEST_F(HostedParameterPorts, ChangeApplies)
{
    struct Case
    {
        const char* what;
        int blocksBefore;
        Values ports;
    };
    const std::vector<Case> cases{
        {"every port before the first block", 0, extremes(true)},
        {"every port after playing", 3, extremes(false)},
        {"a choice, the octave and a control after playing",
         3,
         {{"scale", 3.0f}, {"baseOctave", 4.0f}, {"density", 0.7f}}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        Lv2TestHost::Instance instance(host);
        instance.run(testCase.blocksBefore);
        setPorts(instance, testCase.ports);
        instance.run();
        expectSaved(changed(defaults(), testCase.ports), instance.saveState());
    }
}

TEST_F(HostedParameterPorts, RestoredStateOutlivesStalePortsAndLaterChangesApply)
{
    // Every parameter away from its default: a port left at the default the manifest declares must read as
    // untouched, whatever rounding that default went through.
    const Values restored{{"key", 7.0f},           {"scale", 3.0f},         {"genre", 2.0f},
                          {"bars", 2.0f},          {"baseOctave", 4.0f},    {"density", 0.7f},
                          {"swing", 0.35f},        {"velocityRange", 0.6f}, {"noteLength", 0.8f},
                          {"octaveSpread", 0.55f}, {"restProb", 0.05f},     {"slideProb", 0.45f},
                          {"syncopation", 0.65f},  {"randomness", 0.2f}};
    const std::string session = savedWith(restored);
    struct Case
    {
        const char* what;
        int blocksBefore;
        Values stalePorts;
    };
    const std::vector<Case> cases{
        {"restored before the first block", 0, defaults()},
        {"restored after playing", 3, defaults()},
        {"restored while every port holds another value", 3, extremes(false)},
        // Ports left at their defaults and saved by the host with the state, then restored with it before the
        // first block: lilv writes eight decimals (jalv's save, JUCE's LV2 host), 0.099999994 as 0.09999999.
        {"restored with the ports' defaults in eight decimals", 0, defaultsWrittenBack("%.8f")},
        {"restored with the ports' defaults in six digits", 0, defaultsWrittenBack("%g")},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        Lv2TestHost::Instance instance(host);
        setPorts(instance, testCase.stalePorts);
        instance.run(testCase.blocksBefore);
        instance.restoreState(session);
        instance.run(2);
        expectSaved(changed(defaults(), restored), instance.saveState());

        setPorts(instance, {{"density", 0.2f}, {"bars", 3.0f}});
        instance.run();
        expectSaved(changed(defaults(), changed(restored, {{"density", 0.2f}, {"bars", 3.0f}})),
                    instance.saveState());
    }
}
} // namespace
