#pragma once

#include <cstdint>

// A note's velocity 0..1 as a MIDI velocity 1..127, shared by playback and export; 0 would be a note-off.
int32_t midiVelocity(float velocity);
