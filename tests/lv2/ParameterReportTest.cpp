// The built LV2 tells its host every parameter's value with patch:Set: after instantiation, after a state
// restore and when the host asks with patch:Get. A host that keeps the plug-in's parameters (jalv's controls,
// Ardour's property controls) otherwise shows values the plug-in does not play.
#include "lifecycle/Lv2TestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Message = Lv2TestHost::Message;
using Report = Lv2TestHost::Report;

constexpr float kTolerance = 1.0e-5f;

class ParameterReport : public ::testing::Test
{
  protected:
    std::string uriOf(const std::string& id) const { return std::string(TOLVANE_LV2_URI) + ":" + id; }

    Report defaults() const
    {
        Report values;
        for (const auto& parameter : host.getParameters())
            values[parameter.uri] = parameter.fallback;
        return values;
    }

    // The host's defaults with a few parameters moved; the others stay at their defaults, so that a restore
    // changes only some of them.
    Report movedValues() const
    {
        auto values = defaults();
        values[uriOf("scale")] = 3.0f;
        values[uriOf("baseOctave")] = 4.0f;
        values[uriOf("density")] = 0.7f;
        return values;
    }

    static std::vector<Message> settingAll(const Report& values)
    {
        std::vector<Message> messages;
        for (const auto& [uri, value] : values)
            messages.push_back({Message::Kind::set, uri, value});
        return messages;
    }

    static void expectReport(const Report& expected, const Report& reported)
    {
        ASSERT_EQ(expected.size(), reported.size()) << "parameters reported";
        for (const auto& [uri, value] : expected)
        {
            const auto it = reported.find(uri);
            ASSERT_NE(it, reported.end()) << uri << " not reported";
            EXPECT_NEAR(value, it->second, kTolerance) << uri;
        }
    }

    Lv2TestHost host{TOLVANE_LV2_BUNDLE, TOLVANE_LV2_URI};
};

TEST_F(ParameterReport, EveryValueAfterInstantiation)
{
    Lv2TestHost::Instance instance(host);
    ASSERT_EQ(host.getParameters().size(), 14u);
    expectReport(defaults(), instance.exchange({}));
    EXPECT_TRUE(instance.exchange({}).empty()) << "values reported again without a reason";
}

TEST_F(ParameterReport, EveryValueAfterStateRestore)
{
    std::string saved;
    {
        Lv2TestHost::Instance source(host);
        source.exchange(settingAll(movedValues()));
        saved = source.saveState();
    }
    Lv2TestHost::Instance restored(host);
    restored.exchange({});
    restored.restoreState(saved);
    expectReport(movedValues(), restored.exchange({}));
}

TEST_F(ParameterReport, ValuesTheHostAsksFor)
{
    struct Case
    {
        const char* what;
        std::vector<Message> request;
        std::vector<std::string> answered; // parameter IDs; empty: all
    };
    const std::vector<Case> cases{
        {"every property", {{Message::Kind::get, "", 0.0f}}, {}},
        {"one property", {{Message::Kind::get, uriOf("baseOctave"), 0.0f}}, {"baseOctave"}},
        {"two properties",
         {{Message::Kind::get, uriOf("scale"), 0.0f}, {Message::Kind::get, uriOf("swing"), 0.0f}},
         {"scale", "swing"}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        Lv2TestHost::Instance instance(host);
        instance.exchange(settingAll(movedValues()));
        instance.exchange({});

        Report expected;
        for (const auto& id : testCase.answered)
            expected[uriOf(id)] = movedValues().at(uriOf(id));
        expectReport(testCase.answered.empty() ? movedValues() : expected,
                     instance.exchange(testCase.request));
    }
}
} // namespace
