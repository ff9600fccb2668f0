#pragma once

#include <cstdint>

// Moves a MIDI pitch from one key, scale and octave to another by scale degree, folded into 24..96.
// A pitch between two notes of the source scale counts as the scale note below it.
int32_t remapNote(int32_t pitch, int32_t sourceKey, int32_t sourceScale, int32_t sourceOctave,
                  int32_t targetKey, int32_t targetScale, int32_t targetOctave);
