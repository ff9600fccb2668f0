/*
 * Builds new bass patterns for the processor. generateNewPattern snapshots the store, then either
 * reruns a locked seed once or lets a seed search call smelvePattern for each drawn candidate seed
 * and score the result. smelvePattern sets generator parameters from the plugin's parameters and
 * the target context. It copies the notes of locked bars out of the source pattern, re-pitching
 * them when the key, scale or octave differ. It then runs the chosen engine and puts the kept bars
 * back in place of the engine's notes. The chosen seed, engine and template go into the store with
 * the result through commitPattern.
 */
#include "PluginProcessor.h"

#include "FreshRandomness.h"
#include "ParameterValues.h"
#include "RemapNote.h"
#include "SeedSearch.h"
#include "StateKeys.h"
#include "StyleConversion.h"
#include "style/KnobPercent.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// Copies the genre choice and the 0..1 style controls only; key, scale, bars, octave, seed and
// engine are set by the caller.
void fillFromParameters(BasslineGen::GeneratorParams& params, const juce::AudioProcessorValueTreeState& state)
{
    using namespace Parameters;
    params.genre = static_cast<BasslineGen::Genre>(choiceIndex(state, kGenre));
    params.density = unitValue(state, kDensity);
    params.swing = unitValue(state, kSwing);
    params.velocityRange = unitValue(state, kVelocityRange);
    params.noteLength = unitValue(state, kNoteLength);
    params.octaveSpread = unitValue(state, kOctaveSpread);
    params.restProb = unitValue(state, kRestProb);
    params.slideProb = unitValue(state, kSlideProb);
    params.syncopation = unitValue(state, kSyncopation);
    params.randomness = unitValue(state, kRandomness);
}

// True only for a step inside the longest possible pattern whose bar is within params.bars and
// flagged locked, so negative or too-large steps never count as locked. With 16 steps per bar,
// step 37 falls in bar 2.
bool barIsLocked(const BasslineGen::GeneratorParams& params, int32_t step)
{
    if (step < 0 || step >= BasslineGen::kMaxBars * BasslineGen::kStepsPerBar)
        return false;
    const int32_t bar = step / BasslineGen::kStepsPerBar;
    return bar < params.bars && params.lockedBars[static_cast<size_t>(bar)];
}

// Locked bars keep their notes: the engine's notes there are replaced by the carried ones.
void mergeLockedBars(BasslineGen::Pattern& notes, const BasslineGen::GeneratorParams& params)
{
    // Every engine note in a locked bar is dropped first, so a kept bar ends up holding only the
    // carried notes, with no duplicates.
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [&params](const BasslineGen::BassNote& note)
                               { return barIsLocked(params, note.step); }),
                notes.end());
    // Carried notes are appended at the end, out of step order; smelvePattern finalises the
    // pattern again after this merge.
    const int32_t lockable = std::min(params.bars, BasslineGen::kMaxBars);
    for (int32_t bar = 0; bar < lockable; ++bar)
        if (params.lockedBars[static_cast<size_t>(bar)])
        {
            const auto& kept = params.lockedNotes[static_cast<size_t>(bar)];
            notes.insert(notes.end(), kept.begin(), kept.end());
        }
}

// Uses params.seed, or a fresh nonzero random draw when it is 0, over bars clamped to 1..kMaxBars.
// The template signature the engine reports is returned through params.templateUsed, which is why
// params is not const.
BasslineGen::Pattern runStyleEngine(BasslineGen::GeneratorParams& params)
{
    const uint32_t seed = params.seed != 0 ? params.seed : nonZeroSystemRandomDraw();
    const int32_t bars = std::clamp(params.bars, 1, BasslineGen::kMaxBars);
    // Starts at -1, the same no-template value smelvePattern presets.
    int signature = -1;
    const auto abstractBars = BasslineGen::style::generateImpl(
        params.genre, bars, seed, BasslineGen::style::knobsFrom(params), &signature);
    auto notes = notesFromStyleBars(abstractBars, params);
    BasslineGen::finalisePattern(notes, bars);
    params.templateUsed = signature;
    return notes;
}
} // namespace

// Each call starts from fresh params, so kept notes never carry over from one seed-search
// candidate to the next.
BasslineGen::Pattern
TolvaneAudioProcessor::smelvePattern(uint32_t seed, const BasslineGen::Pattern& sourceNotes,
                                     const PatternContext& sourceContext, const PatternContext& targetContext,
                                     int32_t engine, int32_t& templateOut,
                                     std::array<bool, BasslineGen::kMaxBars>* lockedBarsOut) const
{
    BasslineGen::GeneratorParams params;
    params.key = targetContext.key;
    params.scale = static_cast<BasslineGen::ScaleType>(targetContext.scale);
    params.bars = targetContext.bars;
    params.octave = targetContext.octave;
    fillFromParameters(params, apvts);
    params.seed = seed;
    params.templateUsed = -1;
    params.engine = engine;

    // Cleared first, so bars past the loop below, or not kept, read false.
    if (lockedBarsOut != nullptr)
        lockedBarsOut->fill(false);

    const bool contextChanged = sourceContext != targetContext;
    const int32_t lockable = std::min(targetContext.bars, BasslineGen::kMaxBars);
    for (int32_t bar = 0; bar < lockable; ++bar)
    {
        const auto index = static_cast<size_t>(bar);
        // A bar is kept only if its lock is on, the source pattern had that bar and the source has
        // notes. With an empty source nothing is kept and the engine fills every bar.
        const bool locked = barLocks[index].load() && bar < sourceContext.bars;
        params.lockedBars[index] = locked && !sourceNotes.empty();
        if (!params.lockedBars[index])
            continue;
        if (lockedBarsOut != nullptr)
            (*lockedBarsOut)[index] = true;
        // Takes the source notes whose step lies in this bar, e.g. steps 16..31 for bar 1, keeping
        // their original steps.
        auto& kept = params.lockedNotes[index];
        for (const auto& note : sourceNotes)
            if (note.step >= BasslineGen::kStepsPerBar * bar &&
                note.step < BasslineGen::kStepsPerBar * (bar + 1))
                kept.push_back(note);
        // Only pitches move to the new key, scale and octave, and only when the context differs;
        // steps stay where they were.
        if (contextChanged)
            for (auto& note : kept)
                note.pitch =
                    remapNote(note.pitch, sourceContext.key, sourceContext.scale, sourceContext.octave,
                              targetContext.key, targetContext.scale, targetContext.octave);
    }

    // The preset -1 in templateUsed is what templateOut gets unless the engine run sets it.
    auto notes =
        engine == BasslineGen::kStyleEngine ? runStyleEngine(params) : BasslineGen::generateOffline(params);
    templateOut = params.templateUsed;

    mergeLockedBars(notes, params);
    // Finalised again because the carried notes were appended after the engine's own finalisation.
    BasslineGen::finalisePattern(notes, params.bars);
    return notes;
}

void TolvaneAudioProcessor::generateNewPattern()
{
    // The snapshot gives every candidate the same pattern, context and meta, even if other commits
    // arrive meanwhile.
    BasslineGen::Pattern liveNotes;
    PatternContext liveNotesContext;
    PatternMeta liveNotesMeta;
    copyPattern(liveNotes, &liveNotesContext, &liveNotesMeta);

    const PatternContext target = currentContext();
    const uint32_t lockedSeed = currentSeed.load();
    // A seed lock holding seed 0 counts as unlocked, and a search runs instead.
    const bool seedLocked = isParamLocked(StateKeys::kSeed) && lockedSeed != 0;

    int32_t engine = enginePreference;
    uint32_t seed = 0;
    int32_t templateValue = -1;
    BasslineGen::Pattern result;

    if (seedLocked)
    {
        seed = lockedSeed;
        // A pattern regenerated from its own seed stays with the engine that made it.
        if (!liveNotes.empty() && liveNotesMeta.seed == seed &&
            BasslineGen::isKnownEngine(liveNotesMeta.engine))
            engine = liveNotesMeta.engine;
        // With a locked seed only one pattern is built and no score is computed.
        result = smelvePattern(seed, liveNotes, liveNotesContext, target, engine, templateValue, nullptr);
    }
    else
    {
        // Candidate seeds come from a Mersenne Twister seeded once per call.
        std::mt19937 generator(freshSearchSeed());
        const auto draw = [&generator] { return static_cast<uint32_t>(generator()); };
        auto search = searchSeeds(
            draw,
            [&](uint32_t candidateSeed)
            {
                SeedCandidate candidate;
                candidate.seed = candidateSeed;
                std::array<bool, BasslineGen::kMaxBars> keptBars{};
                candidate.notes = smelvePattern(candidateSeed, liveNotes, liveNotesContext, target, engine,
                                                candidate.templateValue, &keptBars);
                // Only style-engine candidates are checked for a blocked seam next to kept bars.
                // The score also gets the candidate's template and the previous pattern's last
                // template.
                const bool blocked =
                    engine == BasslineGen::kStyleEngine && keptSeamBlocked(candidate.notes, target, keptBars);
                candidate.score =
                    candidateScore(engine, blocked, candidate.templateValue, liveNotesMeta.lastTemplate);
                return candidate;
            });
        seed = search.best.seed;
        templateValue = search.best.templateValue;
        result = std::move(search.best.notes);
    }

    // The seed is stored before the commit. The committed context is the target, and with no
    // expected revision the commit always takes place.
    setSeed(seed);
    PatternMeta meta;
    meta.engine = engine;
    meta.seed = seed;
    meta.lastTemplate = templateValue;
    commitPattern(std::move(result), {}, target, meta);
}
