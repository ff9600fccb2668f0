#pragma once

#include "PatternModel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Where a pattern note sounds, in steps from the pattern start; shared by playback and MIDI export so
// that both place every note identically.
struct NoteSpan
{
    double start;
    double duration;
};

// Loop length in steps for a context's bar count (clamped to 1..8).
double loopLengthSteps(int32_t bars);

// Delay of odd steps from the raw "swing" value; a missing (null) or non-finite value gives no swing.
double swingOffsetSteps(const std::atomic<float>* rawSwing);

// Start and duration of notes[index] within a loop of loopSteps, given the odd-step swing offset.
// The notes must not be empty and index must be below their count.
NoteSpan noteTiming(const BasslineGen::Pattern& notes, std::size_t index, double loopSteps,
                    double swingOffset);
