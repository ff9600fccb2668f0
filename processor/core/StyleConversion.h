#pragma once

#include "BasslineGen.h"

#include <cstdint>
#include <vector>

// Conversions between the style engine's abstract bars and pattern notes.

// MIDI pitch of a scale degree (7 per octave, negative below the root), folded into 24..96. A scale
// outside 0..8 reads as Natural Minor.
int32_t pitchFromDegree(int32_t degree, int32_t key, int32_t scale, int32_t octave);

// Scale degree of a pitch as the never-copy guard reads it: the degree at or below the pitch, with
// Minor Pentatonic (and any unknown scale) read through the Natural Minor row.
int32_t degreeFromPitch(int32_t pitch, int32_t key, int32_t scale, int32_t octave);

// Pattern notes of the engine's bars in the params' key, scale and octave (not yet finalised).
BasslineGen::Pattern notesFromStyleBars(const std::vector<BasslineGen::style::Bar>& bars,
                                        const BasslineGen::GeneratorParams& params);

// The notes split into `bars` abstract bars for the never-copy guard (degree only; notes outside are
// dropped).
std::vector<BasslineGen::style::Bar> styleBarsFromNotes(const BasslineGen::Pattern& notes, int32_t bars,
                                                        int32_t key, int32_t scale, int32_t octave);
