#pragma once

#include "SavedParameters.h"
#include "lifecycle/Lv2TestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

// The built LV2 in our lilv host, with parameter values by port symbol (the parameter's ID) in the
// parameters' own units.
class ParameterPortFixture : public ::testing::Test
{
  protected:
    using Values = std::map<std::string, float>;

    Values defaults() const
    {
        Values values;
        for (const auto& parameter : host.getParameters())
            values[parameter.symbol] = parameter.fallback;
        return values;
    }

    // Each default as a host writes a port it left alone back into a saved state, in the printf format given,
    // and reads it again.
    Values defaultsWrittenBack(const char* format) const
    {
        Values values;
        for (const auto& parameter : host.getParameters())
        {
            char text[64];
            std::snprintf(text, sizeof(text), format, static_cast<double>(parameter.fallback));
            values[parameter.symbol] = std::strtof(text, nullptr);
        }
        return values;
    }

    Values extremes(bool highest) const
    {
        Values values;
        for (const auto& parameter : host.getParameters())
            values[parameter.symbol] = highest ? parameter.maximum : parameter.minimum;
        return values;
    }

    static Values changed(Values values, const Values& changes)
    {
        for (const auto& [symbol, value] : changes)
            values[symbol] = value;
        return values;
    }

    void setPorts(Lv2TestHost::Instance& instance, const Values& values) const
    {
        for (const auto& [symbol, value] : values)
            instance.setPort(host.parameter(symbol).port, value);
    }

    // What a session holds for an instance whose ports held the values.
    std::string savedWith(const Values& values)
    {
        Lv2TestHost::Instance source(host);
        setPorts(source, values);
        source.run();
        return source.saveState();
    }

    static void expectSaved(const Values& expected, const std::string& turtle)
    {
        const auto saved = savedParameterValues(turtle);
        ASSERT_EQ(saved.size(), expected.size()) << "parameters in the saved state";
        for (const auto& [symbol, value] : expected)
        {
            const auto it = saved.find(symbol);
            ASSERT_NE(it, saved.end()) << symbol << " not in the saved state";
            EXPECT_NEAR(value, it->second, 1.0e-5) << symbol;
        }
    }

    Lv2TestHost host{TOLVANE_LV2_BUNDLE, TOLVANE_LV2_URI};
};
