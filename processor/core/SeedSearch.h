#pragma once

#include "PatternContext.h"

#include <array>
#include <cstdint>
#include <functional>

// The seed search of a new pattern: up to 32 candidate seeds, the earliest best-scoring one kept.

struct SeedCandidate
{
    uint32_t seed = 0;
    int32_t score = -1;
    int32_t templateValue = -1;
    BasslineGen::Pattern notes;
};

struct SeedSearchResult
{
    SeedCandidate best;
    int32_t attempts = 0;
};

constexpr int32_t kMaxSeedCandidates = 32;

// Runs `evaluate` for the non-zero values of `draw` in turn (a zero is skipped and not counted). Stops at a
// score of 3, after 16 candidates once the best scores 2 or more, or after 32; equal scores keep the earlier.
SeedSearchResult searchSeeds(const std::function<uint32_t()>& draw,
                             const std::function<SeedCandidate(uint32_t)>& evaluate);

// True when a seam between a kept bar and a new bar joins into a window the never-copy guard forbids.
bool keptSeamBlocked(const BasslineGen::Pattern& notes, const PatternContext& context,
                     const std::array<bool, BasslineGen::kMaxBars>& keptBars);

// 0..3: two points unless a style-engine candidate has a blocked seam, one more for a template value
// (rhythm signature) that differs from the live pattern's.
int32_t candidateScore(int32_t engine, bool seamBlocked, int32_t templateValue, int32_t previousTemplate);
