#pragma once

#include "PluginProcessor.h"

// The "PATTERN" child of the saved state: the live pattern, its context, its provenance, the bar locks
// and, for a pattern without a seed, its "SOURCE".
namespace PatternState
{
// Builds the PATTERN tree; SOURCE is added only when the source notes are not empty.
juce::ValueTree write(const BasslineGen::Pattern& notes, const TolvaneAudioProcessor::PatternContext& context,
                      const TolvaneAudioProcessor::PatternMeta& meta, uint32_t barLockMask,
                      const BasslineGen::Pattern& source);

// Everything a PATTERN tree restores, with every fall-back applied.
struct Restored
{
    BasslineGen::Pattern notes;
    TolvaneAudioProcessor::PatternContext context;
    uint32_t barLockMask = 0;
    TolvaneAudioProcessor::PatternMeta meta;
    BasslineGen::Pattern source;
};

// fallbackContext stands in for missing context attributes; restoredSeed for a missing "patternSeed".
Restored read(const juce::ValueTree& pattern, const TolvaneAudioProcessor::PatternContext& fallbackContext,
              uint32_t restoredSeed);

// "key", "scale", "bars" and "octave" of a PATTERN or SOURCE tree, each clamped into its range.
TolvaneAudioProcessor::PatternContext readContext(const juce::ValueTree& tree,
                                                  const TolvaneAudioProcessor::PatternContext& fallback);

// The "N" children, finalised for the bar count.
BasslineGen::Pattern readNotes(const juce::ValueTree& tree, int32_t bars);

// A stored seed kept only when it is a usable 32-bit seed, else 0.
uint32_t usableSeed(int64_t stored);
} // namespace PatternState
