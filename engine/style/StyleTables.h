#pragma once

#include "PatternModel.h"

#include <cstdint>

namespace BasslineGen::style
{

constexpr int32_t kNumModelClasses = 6;
constexpr int32_t kNumDegreesPerOctave = 7;
constexpr int32_t kNumTransposeShifts = 8;

// Semitones above the root of degrees 0..6, per ScaleType (pentatonic maps seven degrees onto five notes).
extern const int32_t kSemis[9][7];

// Degree shifts of the transpose variation.
extern const int32_t kTranspose[kNumTransposeShifts];

namespace tables
{

constexpr int32_t kNumGenreClasses = 3;
constexpr int32_t kNumDensityIndices = 11;
constexpr int32_t kNumArtRows = 6;
constexpr int32_t kNumGapClasses = 4;
constexpr int32_t kNumRankBands = 11;
constexpr int32_t kNumCandidates = 8;
constexpr int32_t kMaxForms = 8;
constexpr int32_t kFormBars = 4;
constexpr int32_t kNumSectionPositions = 2;
constexpr int32_t kNumCells = 16;
constexpr int32_t kNumCellTransitions = 3;
constexpr int32_t kNumPrevStates = 24;
constexpr int32_t kNoPrevState = 23;
constexpr int32_t kNumPositionClasses = 4;
constexpr int32_t kNumPitchCandidates = 23;
constexpr int32_t kPitchCandidateOffset = 8; // candidate i is degree i - 8
constexpr int32_t kMaxProtos = 16;
constexpr int32_t kProtoSampledDegree = -99;
constexpr int32_t kNeverCopySize = 1281;

// Per genre (Genre order). The defaults are the knob values that count as neutral for the genre.
extern const int16_t kGenreDefaultSync[kNumGenres];
extern const int16_t kGenreDefaultDensity[kNumGenres];
extern const int16_t kGenreDefaultOctSpread[kNumGenres];
extern const int16_t kGenreDefaultLenBias[kNumGenres];
extern const int16_t kGenreModelClass[kNumGenres];
extern const int16_t kGenreProtoPct[kNumGenres];
extern const int16_t kGenreNumProtos[kNumGenres];
extern const int16_t kGenreNumClasses[kNumGenres];
extern const int16_t kGenreClasses[kNumGenres][kNumGenreClasses];
// [genre][density index = (density * 103) >> 10][entry of kGenreClasses]
extern const int16_t kGenreDensityClassW[kNumGenres][kNumDensityIndices][kNumGenreClasses];

// Per model class.
extern const int16_t kCopy8Pct[kNumModelClasses];
extern const int16_t kHalfCopyPct[kNumModelClasses];
extern const int16_t kHalfEditsW[kNumModelClasses][3];
extern const int16_t kHalfPosW[kNumModelClasses][8];
extern const int16_t kRankHitBias[kNumModelClasses];
extern const int16_t kNumForms[kNumModelClasses];

// Articulation: [class][row] weights and [class][row][gap class] length as percent of the gap.
extern const int16_t kArtW[kNumModelClasses][kNumArtRows];
extern const int16_t kArtRatioX100[kNumModelClasses][kNumArtRows][kNumGapClasses];

// [randomness / 10][rank]
extern const int16_t kRankW[kNumRankBands][kNumCandidates];

// [class][form][bar 1..4] section labels, and [class][form] weights.
extern const uint8_t kForms[kNumModelClasses][kMaxForms][kFormBars];
extern const int16_t kFormsW[kNumModelClasses][kMaxForms];

// Variations: [class][section position][choice].
extern const int16_t kVarTypeW[kNumModelClasses][kNumSectionPositions][4];
extern const int16_t kVarNRhythmW[kNumModelClasses][kNumSectionPositions][6];
extern const int16_t kVarNRepitchW[kNumModelClasses][kNumSectionPositions][3];
extern const int16_t kVarBeatRepitchW[kNumModelClasses][kNumSectionPositions][4];
extern const int16_t kVarBeatRhythmW[kNumModelClasses][kNumSectionPositions][4];
extern const int16_t kVarOpW[kNumModelClasses][kNumSectionPositions][3];
extern const int16_t kVarTransposeW[kNumModelClasses][kNumSectionPositions][kNumTransposeShifts];

// Cells: first beat [class][cell]; transitions [class][t][earlier cell][next cell], t = 0 for beat 1 -> 2.
// The Ll tables hold 64 * log2 of the underlying probabilities.
extern const int16_t kCell0W[kNumModelClasses][kNumCells];
extern const int16_t kCell0Ll[kNumModelClasses][kNumCells];
extern const int16_t kCellW[kNumModelClasses][kNumCellTransitions][kNumCells][kNumCells];
extern const int16_t kCellLl[kNumModelClasses][kNumCellTransitions][kNumCells][kNumCells];

// [class][previous-degree state][beat position class][candidate degree + 8]
extern const int16_t kPitchW[kNumModelClasses][kNumPrevStates][kNumPositionClasses][kNumPitchCandidates];

// Prototypes: [genre][prototype][step]. Hits: 0 none, 1 note, 2 ghost. Degree -99 = drawn by samplePitch.
// Lengths below 2 mean 70; velocities below 2 mean the positional default.
extern const int8_t kProtoHits[kNumGenres][kMaxProtos][16];
extern const int8_t kProtoK[kNumGenres][kMaxProtos][16];
extern const int16_t kProtoLenX100[kNumGenres][kMaxProtos][16];
extern const int16_t kProtoVelX127[kNumGenres][kMaxProtos][16];

// Fingerprint keys (28 bits, strictly ascending) of bars the engine must not reproduce.
extern const uint32_t kNeverCopy[kNeverCopySize];

} // namespace tables
} // namespace BasslineGen::style
