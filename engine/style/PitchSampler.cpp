/*
 * Draws note degrees from the model's weight row for a previous-degree state and beat position,
 * reweighted by the octave knob and optionally with one degree barred, and keeps bars in step
 * order.
 */
#include "style/PitchSampler.h"

#include "style/StyleTables.h"

#include <algorithm>

namespace BasslineGen::style
{

int32_t beatPositionClass(int32_t step)
{
    if (step == 0)
        return 0;
    if (step % 4 == 0)
        return 1;
    if (step % 2 == 0)
        return 2;
    return 3;
}

int32_t samplePitch(Stream& stream, int32_t modelClass, int32_t prevState, int32_t step, const Ctx& ctx,
                    bool exclude, int32_t excludedDegree)
{
    using namespace tables;
    const int16_t* row = kPitchW[modelClass][prevState][beatPositionClass(step)];

    // The octave knob scales only the degrees an octave or more from the root (outside -6..6).
    const int32_t octaveScale = std::max(10, 100 + 2 * (ctx.octaveSpread - ctx.defaultOctaveSpread));
    int32_t weights[kNumPitchCandidates];
    for (int32_t i = 0; i < kNumPitchCandidates; ++i)
    {
        const int32_t degree = i - kPitchCandidateOffset;
        const bool farFromRoot = degree < -6 || degree > 6;
        weights[i] = farFromRoot ? row[i] * octaveScale / 100 : row[i];
    }
    const int32_t excludedIndex = excludedDegree + kPitchCandidateOffset;
    if (exclude && excludedIndex >= 0 && excludedIndex < kNumPitchCandidates)
        weights[excludedIndex] = 0;

    int32_t total = 0;
    for (const int32_t w : weights)
        total += w;
    // With no weight left nothing is drawn: the barred degree is returned, or the root 0.
    if (total <= 0)
        return exclude ? excludedDegree : 0;

    // The picked index is turned back into a degree by removing the candidate offset.
    return stream.pick(weights, kNumPitchCandidates) - kPitchCandidateOffset;
}

void sortByStep(std::vector<AbstractNote>& bar)
{
    std::stable_sort(bar.begin(), bar.end(),
                     [](const AbstractNote& x, const AbstractNote& y) { return x.step < y.step; });
}

} // namespace BasslineGen::style
