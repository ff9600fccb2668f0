#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Writes a format-1 MIDI file to a file that must not exist yet; the file is created exclusively, so one
// that appears meanwhile is never written to or deleted. Returns the file, or an empty file when it
// exists already, cannot be created or any write fails (whatever was written is then deleted).
juce::File writeNewMidiFile(const juce::MidiFile& midiFile, const juce::File& target);
