#pragma once

#include "Parameters.h"
#include "PatternContext.h"

#include <juce_core/juce_core.h>

// Name parts of an exported MIDI file. Only fixed table entries and decimal or hexadecimal digits reach
// the name, so a stored value can never steer the file out of its folder.

// The genre's short name ("DeepHouse" .. "Electro"); an index outside 0..7 is clamped.
juce::String exportGenreName(int32_t genre);

// The file name without its extension, e.g. "Tolvane_Csminpent_UKG_2bar_s2-42_20240131-235959_0a3f".
// randomValue is reduced to 0..65535.
juce::String exportFileName(const PatternContext& context, int32_t genre, int32_t engine, uint32_t seed,
                            const juce::Time& localTime, int randomValue);
