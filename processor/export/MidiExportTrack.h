#pragma once

#include "PatternModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The one track of an exported MIDI file at 480 ticks per quarter note: track name, 4/4, the tempo
// (only for a usable bpm), one pass through the pattern's notes on channel 1, placed by the shared note
// timing rule, and the end of track at bars x 1920.
juce::MidiMessageSequence buildExportTrack(const BasslineGen::Pattern& notes, int32_t bars,
                                           double swingOffset, double bpm, const juce::String& trackName);
