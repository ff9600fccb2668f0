/*
 * Runs a seed search in which draw supplies seeds and evaluate scores each, and provides the parts
 * of a score: whether a seam between kept and new bars is blocked, and the 0..3 score itself.
 */
#include "SeedSearch.h"

#include "StyleConversion.h"

#include <algorithm>

namespace
{
constexpr int32_t kBestScore = 3;
constexpr int32_t kGoodEnoughScore = 2;
constexpr int32_t kGoodEnoughAfter = 16;

uint32_t nextNonZero(const std::function<uint32_t()>& draw)
{
    uint32_t seed = draw();
    while (seed == 0)
        seed = draw();
    return seed;
}
} // namespace

SeedSearchResult searchSeeds(const std::function<uint32_t()>& draw,
                             const std::function<SeedCandidate(uint32_t)>& evaluate)
{
    SeedSearchResult result;
    for (int32_t attempt = 1;; ++attempt)
    {
        SeedCandidate candidate = evaluate(nextNonZero(draw));
        const int32_t score = candidate.score;
        // Only a strictly higher score replaces the best, so ties keep the earlier seed; any
        // candidate scoring 0 or more replaces the starting -1.
        if (score > result.best.score)
            result.best = std::move(candidate);
        result.attempts = attempt;
        // E.g. scores 2, 1, 2 and so on stop after the 16th attempt; scores that are all 1 run the
        // full 32.
        if (score == kBestScore || (attempt >= kGoodEnoughAfter && result.best.score >= kGoodEnoughScore) ||
            attempt == kMaxSeedCandidates)
            return result;
    }
}

bool keptSeamBlocked(const BasslineGen::Pattern& notes, const PatternContext& context,
                     const std::array<bool, BasslineGen::kMaxBars>& keptBars)
{
    const int32_t barCount = std::clamp(context.bars, 1, BasslineGen::kMaxBars);
    const auto bars = styleBarsFromNotes(notes, barCount, context.key, context.scale, context.octave);
    for (int32_t bar = 0; bar < barCount; ++bar)
    {
        // The last bar's seam wraps to bar 0, as the pattern loops.
        const int32_t next = (bar + 1) % barCount;
        // Only seams where a kept bar meets a new one are checked.
        if (keptBars[static_cast<size_t>(bar)] == keptBars[static_cast<size_t>(next)])
            continue;
        if (BasslineGen::style::windowBlocked(bars[static_cast<size_t>(bar)],
                                              bars[static_cast<size_t>(next)]))
            return true;
    }
    return false;
}

int32_t candidateScore(int32_t engine, bool seamBlocked, int32_t templateValue, int32_t previousTemplate)
{
    // A blocked seam costs points only for the style engine; e.g. a new template value on a clear
    // seam scores 3.
    const int32_t base = (engine == BasslineGen::kStyleEngine && seamBlocked) ? 0 : 2;
    return base + (templateValue != previousTemplate ? 1 : 0);
}
