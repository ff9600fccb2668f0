#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The hosted plug-in played from the start of a 4/4 transport at 48 kHz in blocks of 512, after the host
// prepares it: note events as "on|off pitch at sample", over the given number of blocks.
juce::StringArray playNotes(juce::AudioPluginInstance& plugin, int blocks, double bpm = 120.0);

// A PATTERN for the plug-in's state: one bar of sixteen notes, one on every step, each its own pitch from 36
// up, made for the given key, scale and octave.
juce::String sixteenNoteBarXml(int key = 0, int scale = 1, int octave = 2);
