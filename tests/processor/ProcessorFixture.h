#pragma once

#include "PatternSupport.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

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
