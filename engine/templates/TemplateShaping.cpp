/*
 * Prepares the one-bar figure that the engine renders. It picks and may blend a pool template,
 * pulls hits off the beat, then moves, adds or removes hits. Every function works on a copy of the
 * template and draws from the caller's generator. Whether a draw happens often depends on the
 * figure's contents, so the sequence of draws for one seed follows each choice made before it.
 * Random picks start at step 1, so step 0's hit is never moved away or removed.
 */
#include "templates/TemplateShaping.h"

#include "templates/MersenneDraws.h"
#include "templates/TemplateLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace BasslineGen
{
namespace
{

constexpr int32_t kFirstMutableStep = 1;
constexpr int32_t kLastStep = kStepsPerBar - 1;
constexpr int kMutationTries = 8;

size_t at(int32_t step)
{
    return static_cast<size_t>(step);
}

bool hasHit(const PatternTemplate& figure, int32_t step)
{
    return figure.hits[at(step)] != kNoHit;
}

void clearStep(PatternTemplate& figure, int32_t step)
{
    figure.hits[at(step)] = kNoHit;
    figure.length[at(step)] = 0.0f;
    figure.velocity[at(step)] = 0.0f;
    figure.pitchHint[at(step)] = kRandomPitchHint;
}

void moveStep(PatternTemplate& figure, int32_t from, int32_t to)
{
    figure.hits[at(to)] = figure.hits[at(from)];
    figure.length[at(to)] = figure.length[at(from)];
    figure.velocity[at(to)] = figure.velocity[at(from)];
    figure.pitchHint[at(to)] = figure.pitchHint[at(from)];
    clearStep(figure, from);
}

int32_t hitCount(const PatternTemplate& figure)
{
    return static_cast<int32_t>(
        std::count_if(figure.hits.begin(), figure.hits.end(), [](uint8_t hit) { return hit != kNoHit; }));
}

// How many of a pool's first slots randomness opens up: 1 at randomness 0, the whole pool at 1.
int32_t reachableSlots(int32_t poolSize, float randomness)
{
    // The result runs from 1 slot at randomness 0 to the whole pool at randomness 1. For example,
    // a pool of 15 at randomness 0.5 gives round(7) = 7, so 8 slots.
    const float lastSlot = std::round(static_cast<float>(poolSize - 1) * randomness);
    // The negated test also catches NaN or negative randomness, which gives one slot. Randomness
    // above 1 is clamped to poolSize.
    if (!(lastSlot >= 0.0f))
        return 1;
    return lastSlot + 1.0f >= static_cast<float>(poolSize) ? poolSize : static_cast<int32_t>(lastSlot) + 1;
}

// Where both figures have a hit, the other figure's stored velocity and fixed pitch win.
void blendInto(PatternTemplate& figure, const PatternTemplate& other)
{
    for (size_t step = 0; step < kStepsPerBar; ++step)
    {
        if (figure.hits[step] == kNoHit || other.hits[step] == kNoHit)
            continue;
        if (other.velocity[step] > kNoStoredValue)
            figure.velocity[step] = other.velocity[step];
        if (other.pitchHint[step] != kRandomPitchHint)
            figure.pitchHint[step] = other.pitchHint[step];
    }
}

void tryMove(PatternTemplate& figure, int32_t from, int32_t to, float chance, TemplateRng& rng)
{
    if (!hasHit(figure, from) || hasHit(figure, to))
        return;
    if (chance > drawUnit(rng))
        moveStep(figure, from, to);
}

void mutateByMove(PatternTemplate& figure, TemplateRng& rng)
{
    for (int attempt = 0; attempt < kMutationTries; ++attempt)
    {
        const int32_t from = drawInt(rng, kFirstMutableStep, kLastStep);
        if (!hasHit(figure, from))
            continue;
        // Since from is at least 1, to is never negative. A move can land on step 0 if that step
        // is empty.
        const int32_t to = drawUnit(rng) < 0.5f ? from - 1 : from + 1;
        if (to > kLastStep || hasHit(figure, to))
            continue;
        moveStep(figure, from, to);
        return;
    }
}

void mutateByAdd(PatternTemplate& figure, TemplateRng& rng)
{
    // Caps the figure at 12 hits after an add.
    if (hitCount(figure) > 11)
        return;
    for (int attempt = 0; attempt < kMutationTries; ++attempt)
    {
        const int32_t step = drawInt(rng, kFirstMutableStep, kLastStep);
        if (hasHit(figure, step))
            continue;
        figure.hits[at(step)] = drawUnit(rng) < 0.5f ? kGhostHit : kHit;
        // Lengths fall between 0.5 and 1.2 steps. Velocity stays 0.0f, the same value clearStep
        // leaves.
        figure.length[at(step)] = drawUnit(rng) * 0.7f + 0.5f;
        figure.velocity[at(step)] = 0.0f;
        figure.pitchHint[at(step)] = kRandomPitchHint;
        return;
    }
}

void mutateByRemove(PatternTemplate& figure, TemplateRng& rng)
{
    // Removal never takes a figure below 3 hits.
    if (hitCount(figure) < 4)
        return;
    for (int attempt = 0; attempt < kMutationTries; ++attempt)
    {
        const int32_t step = drawInt(rng, kFirstMutableStep, kLastStep);
        if (!hasHit(figure, step))
            continue;
        clearStep(figure, step);
        return;
    }
}

} // namespace

PatternTemplate chooseTemplate(GeneratorParams& params, TemplateRng& rng)
{
    const TemplatePool pool = templatePool(params.genre);
    const int32_t reachable = reachableSlots(pool.size, params.randomness);
    // With a single reachable slot, slot 0 is taken and no number is drawn.
    if (reachable < 2)
    {
        params.templateUsed = 0;
        return pool[0];
    }

    const int32_t slot = drawInt(rng, 0, reachable - 1);
    params.templateUsed = slot;
    PatternTemplate figure = pool[slot];

    if (0.5f * params.randomness > drawUnit(rng))
    {
        int32_t otherSlot = drawInt(rng, 0, reachable - 1);
        // reachable is at least 2 here, so stepping to the next slot, wrapping around, always
        // picks a different template.
        if (otherSlot == slot)
            otherSlot = (slot + 1) % reachable;
        blendInto(figure, pool[otherSlot]);
    }
    return figure;
}

void syncopate(PatternTemplate& figure, float syncopation, TemplateRng& rng)
{
    // The negated test also returns early for NaN.
    if (!(syncopation > 0.01f))
        return;

    const float beatChance = 0.35f * syncopation;
    // Beats 4, 8 and 12 move one step earlier, and offbeats 2, 6, 10 and 14 move one step later.
    // tryMove draws only when the source has a hit and the destination is empty.
    for (const int32_t beat : {4, 8, 12})
        tryMove(figure, beat, beat - 1, beatChance, rng);

    const float offbeatChance = 0.25f * syncopation;
    for (const int32_t offbeat : {2, 6, 10, 14})
        tryMove(figure, offbeat, offbeat + 1, offbeatChance, rng);

    // The ghost's chance rises from 0 at syncopation 0.5 to 0.4 at syncopation 1. Its pitch hint 0
    // resolves to the root.
    if (syncopation > 0.5f && !hasHit(figure, kLastStep) && (syncopation - 0.5f) * 0.8f > drawUnit(rng))
    {
        figure.hits[at(kLastStep)] = kGhostHit;
        figure.length[at(kLastStep)] = 0.5f;
        figure.velocity[at(kLastStep)] = 0.0f;
        figure.pitchHint[at(kLastStep)] = 0;
    }
}

void mutate(PatternTemplate& figure, float randomness, TemplateRng& rng)
{
    if (!(randomness > 0.01f))
        return;

    // Both pass draws are always made, even when no pass runs. At randomness 1, the first pass is
    // certain and the second has a 0.6 chance.
    const bool firstPass = randomness > drawUnit(rng);
    const bool secondPass = 0.6f * randomness > drawUnit(rng);
    const int passes = (firstPass ? 1 : 0) + (secondPass ? 1 : 0);
    for (int pass = 0; pass < passes; ++pass)
    {
        // The split is 40% move, 35% add and 25% remove. A mutation gives up silently after
        // kMutationTries misses or when the hit-count limits block it.
        const float choice = drawUnit(rng);
        if (choice < 0.4f)
            mutateByMove(figure, rng);
        else if (choice < 0.75f)
            mutateByAdd(figure, rng);
        else
            mutateByRemove(figure, rng);
    }
}

} // namespace BasslineGen
