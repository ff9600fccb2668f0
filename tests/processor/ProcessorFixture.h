#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// Field by field and bit for bit: two patterns that play the same.
inline bool samePattern(const BasslineGen::Pattern& a, const BasslineGen::Pattern& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].step != b[i].step || a[i].pitch != b[i].pitch || a[i].velocity != b[i].velocity ||
            a[i].length != b[i].length || a[i].slide != b[i].slide)
            return false;
    return true;
}

// JUCE needs its message manager for the processor's timer; the test thread plays the message thread.
class ProcessorTest : public ::testing::Test
{
  protected:
    void setParameter(const char* id, float rawValue)
    {
        auto* parameter = processor->apvts.getParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        parameter->setValueNotifyingHost(parameter->convertTo0to1(rawValue));
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TolvaneAudioProcessor> processor = std::make_unique<TolvaneAudioProcessor>();
};
