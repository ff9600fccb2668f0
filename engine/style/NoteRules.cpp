/*
 * Rules shared by the base bar and the section variations: length limits, velocities by position
 * and degree, cell-path lengths, step masks and the previous-degree state used by the pitch model.
 */
#include "style/NoteRules.h"

#include "style/StyleTables.h"

#include <algorithm>

namespace BasslineGen::style
{

namespace
{

// Gap class picks the articulation ratio: 0 or 1 steps give 0, 2 gives 1, 3..4 give 2, 5 or more
// give 3.
int32_t gapClass(int32_t gap)
{
    if (gap <= 1)
        return 0;
    if (gap == 2)
        return 1;
    if (gap <= 4)
        return 2;
    return 3;
}

} // namespace

int32_t clampLength(int32_t lenX100)
{
    return std::clamp(lenX100, kMinLenX100, kMaxLenX100);
}

int32_t positionalVelocity(int32_t step)
{
    if (step % 4 == 0)
        return 108;
    if (step % 2 != 0)
        return 86;
    return 99;
}

int32_t ghostVelocity(Stream& stream)
{
    return 32 + stream.below(20);
}

int32_t ordinaryVelocity(int32_t base, int32_t degree, Stream& stream, const RunSetup& run)
{
    int32_t v = base + stream.below(run.velSpan) - run.velHalf;
    // High notes cut through on their own; take a little off.
    if (degree >= 7)
        v = (v * 92) / 100;
    return std::clamp(v, 25, 127);
}

void assignCellLengths(Bar& bar, Stream& stream, const RunSetup& run)
{
    const int16_t* ratios = tables::kArtRatioX100[run.modelClass][run.articulationRow];
    const size_t n = bar.size();
    for (size_t i = 0; i < n; ++i)
    {
        // The last note's gap runs to the first note plus 16, so steps {0,6,12} have gaps 6, 6 and
        // 4, and a lone note gets 16.
        const int32_t next = (i + 1 < n) ? bar[i + 1].step : bar[0].step + 16;
        const int32_t gap = next - bar[i].step;
        const int32_t x = (gap * run.lenNum * ratios[gapClass(gap)]) / run.lenDen;
        bar[i].lenX100 = clampLength((x * (94 + stream.below(13))) / 100);
    }
}

uint32_t stepMask(const Bar& bar)
{
    uint32_t mask = 0;
    for (const AbstractNote& note : bar)
        mask |= 1u << note.step;
    return mask;
}

int32_t countBits(uint32_t mask)
{
    int32_t count = 0;
    // Each pass clears the lowest set bit.
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

bool freeOffDownbeat(uint32_t occupied, int32_t step)
{
    return step >= 1 && step <= 15 && (occupied & (1u << step)) == 0;
}

// Relies on bar order being step order: the last note before `step` sets the state.
int32_t stateBefore(const Bar& bar, int32_t step)
{
    int32_t state = tables::kNoPrevState;
    for (const AbstractNote& note : bar)
        if (note.step < step)
            state = note.degree + tables::kPitchCandidateOffset;
    return state;
}

} // namespace BasslineGen::style
