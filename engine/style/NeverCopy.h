#pragma once

#include "style/StyleTypes.h"

#include <cstdint>
#include <vector>

namespace BasslineGen::style
{

constexpr int32_t kMaxBarNotes = 16;

// A degree 0..6 as a pentatonic ear hears it (1 -> 2, 5 -> 4).
extern const int32_t kHeardPent[7];

// The canonical rhythm of a bar: the smallest of its four rotations by whole beats.
struct PreparedSteps
{
    int32_t count;
    int32_t ties;
    uint8_t minSteps[16];
    uint8_t order[4][16];
    uint64_t hash;
};

// Copies n (step, degree) pairs, degrees reduced to 0..6, sorted by step (then degree), into the
// 16-entry out arrays. False when n is outside 0..16 (nothing written) or the steps are not distinct 0..15.
bool sortedFingerprintInput(const int* steps, const int* degrees, int n, int* outSteps, int* outDegrees);

// Canonical rhythm of n sorted, distinct steps 0..15.
void prepareSteps(const int* steps, int n, PreparedSteps& out);

// The 28-bit key of one reading (n degrees 0..6 in sorted note order) over a prepared rhythm.
uint32_t readingKey(const PreparedSteps& prepared, const int* reading);

// True when the key is on the never-copy list.
bool keyListed(uint32_t key);

// True when the sorted bar, or a bar one note away from it, has a listed key under either reading.
bool blockedEitherReading(const int* steps, const int* degrees, int n);

// The never-copy test of one bar; bars the guard cannot read (over 16 notes, bad steps) are not blocked.
bool barBlocked(const std::vector<AbstractNote>& bar);

// True when one of the windows starting at step 4, 8 or 12 of `left` and running into `right` is blocked.
bool windowBlocked(const std::vector<AbstractNote>& left, const std::vector<AbstractNote>& right);

} // namespace BasslineGen::style
