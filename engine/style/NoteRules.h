#pragma once

#include "style/RunSetup.h"
#include "style/Stream.h"
#include "style/StyleTypes.h"

#include <cstdint>

namespace BasslineGen::style
{

// Length and velocity rules shared by the base bar and the section variations.

constexpr int32_t kMinLenX100 = 20;
constexpr int32_t kMaxLenX100 = 380;

int32_t clampLength(int32_t lenX100);

// Velocity base of a note by its place in the bar: beat starts loudest, odd sixteenths softest.
int32_t positionalVelocity(int32_t step);

// 32..51, one draw.
int32_t ghostVelocity(Stream& stream);

// A non-ghost note's velocity around `base`, spread by the velocity-range knob (one draw).
int32_t ordinaryVelocity(int32_t base, int32_t degree, Stream& stream, const RunSetup& run);

// Gives every note of the bar the cell path's length: a share of the gap to the next note (wrapping round
// the bar) by the run's articulation row, scaled by the note-length knob. One draw per note.
void assignCellLengths(Bar& bar, Stream& stream, const RunSetup& run);

// Bit s set when the bar has a note on step s.
uint32_t stepMask(const Bar& bar);

int32_t countBits(uint32_t mask);

// True when a note may move to `step`: inside 1..15 (never onto the downbeat) and not occupied.
bool freeOffDownbeat(uint32_t occupied, int32_t step);

// Previous-degree state for a note on `step`: degree + 8 of the last note before it in bar order, or the
// no-note state.
int32_t stateBefore(const Bar& bar, int32_t step);

} // namespace BasslineGen::style
