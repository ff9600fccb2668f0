#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Writes a format-1 MIDI file to a file that must not exist yet. Returns the file, or an empty file when
// it exists already (left alone), cannot be opened or a write fails (whatever was written is deleted).
juce::File writeNewMidiFile(const juce::MidiFile& midiFile, const juce::File& target);
