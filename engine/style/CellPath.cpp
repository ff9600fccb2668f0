/*
 * Builds a base bar from a 16-step rhythm mask made of four 4-step cells. Each candidate opens its
 * own stream keyed by attempt and candidate number. The candidates with a valid hit count are
 * sorted by score, and a separate rank stream, weighted by the run's band, picks one of them.
 * Pitches come from a third stream, step by step, with each degree fed back as the sampler's
 * state.
 */
#include "style/CellPath.h"

#include "style/NoteRules.h"
#include "style/PitchSampler.h"
#include "style/Stream.h"
#include "style/StyleTables.h"

#include <algorithm>
#include <utility>

namespace BasslineGen::style
{

namespace
{

constexpr int32_t kMinHits = 3;
constexpr int32_t kMaxHits = 13;
// Every step except the first of each group of four.
constexpr uint32_t kOffBeatSteps = 0xEEEE;
constexpr int32_t kRankStream = -1;

struct Candidate
{
    int32_t index;
    uint32_t mask;
    int32_t score;
};

Candidate drawCandidate(const RunSetup& run, int32_t attempt, int32_t index)
{
    using namespace tables;
    const int32_t c = run.modelClass;
    Stream s(run.seed, StreamId::kCellCandidates, attempt, index);
    // cell1 holds steps 0..3; each later cell is drawn from a table indexed by the cell before it.
    const int32_t cell1 = s.pick(kCell0W[c]);
    const int32_t cell2 = s.pick(kCellW[c][0][cell1]);
    int32_t cell3 = 0;
    int32_t cell4 = 0;
    if (s.percent(kHalfCopyPct[c]))
    {
        // The second half echoes the first with a toggle or two.
        const int32_t toggles = s.pick(kHalfEditsW[c]);
        // half packs steps 0..7; each toggle flips one bit, and the result becomes steps 8..15.
        // For cell1 1 and cell2 1, half is 17; flipping bit 2 gives 21, so cell3 is 5 and cell4 is
        // 1. Two toggles on the same bit cancel.
        int32_t half = cell1 + 16 * cell2;
        for (int32_t t = 0; t < toggles; ++t)
            half ^= 1 << s.pick(kHalfPosW[c]);
        cell3 = half & 15;
        cell4 = half >> 4;
    }
    else
    {
        cell3 = s.pick(kCellW[c][1][cell2]);
        cell4 = s.pick(kCellW[c][2][cell3]);
    }

    // cell1 sets bits 0..3, cell2 bits 4..7, cell3 bits 8..11 and cell4 bits 12..15.
    const uint32_t mask = static_cast<uint32_t>(cell1 | cell2 << 4 | cell3 << 8 | cell4 << 12);
    const int32_t hits = countBits(mask);
    const int32_t offBeats = countBits(mask & kOffBeatSteps);
    // Adds the table values for the first cell and each cell-to-cell transition, then the class
    // bias plus run.densAdj per hit, and run.syncAdj per off-beat hit.
    const int32_t score = kCell0Ll[c][cell1] + kCellLl[c][0][cell1][cell2] + kCellLl[c][1][cell2][cell3] +
                          kCellLl[c][2][cell3][cell4] + hits * (kRankHitBias[c] + run.densAdj) +
                          offBeats * run.syncAdj;
    return {index, mask, score};
}

// Brings a mask into the valid range of hits: fill downbeats first, trim from the end.
uint32_t repairMask(uint32_t mask)
{
    // Adds steps 0, 8 and 4 in that order until there are three hits; a lone hit at step 0 gains
    // 8, then 4. Trimming clears steps from 15 downwards, set or not: 16 hits lose steps 15, 14
    // and 13.
    for (const int32_t step : {0, 8, 4})
        if (countBits(mask) < kMinHits)
            mask |= 1u << step;
    for (int32_t step = 15; countBits(mask) > kMaxHits; --step)
        mask &= ~(1u << step);
    return mask;
}

uint32_t chooseMask(const RunSetup& run, int32_t attempt)
{
    Candidate candidates[tables::kNumCandidates];
    int32_t numValid = 0;
    uint32_t firstMask = 0;
    for (int32_t k = 0; k < tables::kNumCandidates; ++k)
    {
        const Candidate candidate = drawCandidate(run, attempt, k);
        if (k == 0)
            firstMask = candidate.mask;
        const int32_t hits = countBits(candidate.mask);
        if (hits >= kMinHits && hits <= kMaxHits)
            candidates[numValid++] = candidate;
    }
    // When no candidate has 3..13 hits, candidate 0 is repaired, so the result depends only on it.
    if (numValid == 0)
        return repairMask(firstMask);

    // Best score first; the candidates arrive by number, so a stable insertion keeps equal scores in order.
    for (int32_t i = 1; i < numValid; ++i)
        for (int32_t j = i; j > 0 && candidates[j].score > candidates[j - 1].score; --j)
            std::swap(candidates[j], candidates[j - 1]);
    Stream rankStream(run.seed, StreamId::kCellCandidates, attempt, kRankStream);
    // Rank 0 is the best score; the clamp keeps the index inside the valid candidates whatever
    // pick returns.
    const int32_t rank = rankStream.pick(tables::kRankW[run.band], numValid);
    return candidates[std::clamp(rank, 0, numValid - 1)].mask;
}

} // namespace

Bar buildCellBar(const RunSetup& run, int32_t attempt)
{
    const uint32_t mask = chooseMask(run, attempt);
    Stream s(run.seed, StreamId::kCellPitches, attempt, 0);
    int32_t degreeAt[16] = {};
    // The first note is sampled with no previous state.
    int32_t state = tables::kNoPrevState;
    Bar bar;
    for (int32_t step = 0; step < 16; ++step)
    {
        if ((mask & (1u << step)) == 0)
            continue;
        // A second-half step whose partner eight steps earlier also sounds may copy that partner's
        // degree.
        const bool echoes = step >= 8 && (mask & (1u << (step - 8))) != 0;
        int32_t degree = 0;
        if (echoes && s.percent(tables::kCopy8Pct[run.modelClass]))
            degree = degreeAt[step - 8];
        else
            degree = samplePitch(s, run.modelClass, state, step, run.ctx, false, 0);
        degreeAt[step] = degree;
        bar.push_back({step, degree, 100, 100, false, false});
        // The sampler's next state is this degree shifted by the candidate offset.
        state = degree + tables::kPitchCandidateOffset;
    }
    return bar;
}

} // namespace BasslineGen::style
