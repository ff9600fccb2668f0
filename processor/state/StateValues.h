#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <optional>

// Readers for values of a restored state tree, whose properties arrive as untrusted text.

// The property read as a number; nullopt when absent. The result may be infinite or NaN.
std::optional<double> readNumber(const juce::ValueTree& tree, const juce::Identifier& name);

// The property read as a 64-bit integer (leading digits, saturating); nullopt when absent.
std::optional<int64_t> readInteger64(const juce::ValueTree& tree, const juce::Identifier& name);

// The property read as a boolean ("true", "yes" or a non-zero integer); nullopt when absent.
std::optional<bool> readFlag(const juce::ValueTree& tree, const juce::Identifier& name);

// The integer part of a finite value, clamped to low..high.
int32_t integerPartClamped(double value, int32_t low, int32_t high);
