#pragma once

#include "PatternSupport.h"
#include "PluginProcessor.h"
#include "RawParameter.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh processor for each test; JUCE is initialised by the test main.
class ProcessorTest : public ::testing::Test
{
  protected:
    void setParameter(const char* id, float rawValue)
    {
        ASSERT_TRUE(setRawParameter(processor->apvts, id, rawValue)) << id;
    }

    std::unique_ptr<TolvaneAudioProcessor> processor = std::make_unique<TolvaneAudioProcessor>();
};
