#pragma once

#include "PatternContext.h"

#include <cstdint>

// Moves a MIDI pitch from one key, scale and octave to another by scale degree, folded into 24..96.
// A pitch between two notes of the source scale counts as the scale note below it. Pure arithmetic: it
// neither allocates nor locks, so the audio thread may call it.
int32_t remapNote(int32_t pitch, int32_t sourceKey, int32_t sourceScale, int32_t sourceOctave,
                  int32_t targetKey, int32_t targetScale, int32_t targetOctave);

// A pitch of a pattern made for `from` as it sounds in `to`: unchanged, even outside the scale, when key,
// scale and octave agree (the bar counts may differ), else moved by remapNote.
int32_t pitchInContext(int32_t pitch, const PatternContext& from, const PatternContext& to);
