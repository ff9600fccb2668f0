/*
 * Shared helpers for the style-generation tests. presetKnobs and knobsOnGenreDefaults build knob
 * sets from a genre's preset. generate calls generateImpl and gathers bars, signature and stats
 * into one Outcome. The tuples overloads flatten notes into tuples, so gtest can compare whole
 * bars or runs with == and print the differences.
 */
#pragma once

#include "PatternModel.h"
#include "style/GenerateImpl.h"
#include "style/KnobPercent.h"
#include "style/StyleTables.h"

#include <tuple>
#include <vector>

namespace StyleTest
{

using BasslineGen::style::AbstractNote;
using BasslineGen::style::Bar;
using BasslineGen::style::GenerateStats;
using BasslineGen::style::Knobs;
using Bars = std::vector<Bar>;

// The knobs a genre's presets give, randomness at its default 40.
inline Knobs presetKnobs(int32_t genre)
{
    return BasslineGen::style::knobsFrom(BasslineGen::genrePreset(static_cast<BasslineGen::Genre>(genre)));
}

// The presets with syncopation, density and octave spread on the genre's own defaults, where the edits
// relative to those defaults change nothing.
inline Knobs knobsOnGenreDefaults(int32_t genre)
{
    namespace tables = BasslineGen::style::tables;
    // The preset knobs are copied first, and only the three default-relative knobs are overwritten
    // from the genre tables.
    Knobs knobs = presetKnobs(genre);
    knobs.syncopation = tables::kGenreDefaultSync[genre];
    knobs.density = tables::kGenreDefaultDensity[genre];
    knobs.octaveSpread = tables::kGenreDefaultOctSpread[genre];
    return knobs;
}

struct Outcome
{
    Bars bars;
    int32_t signature;
    GenerateStats stats;
};

inline Outcome generate(int32_t genre, int32_t bars, uint32_t seed, const Knobs& knobs)
{
    Outcome run{};
    // A sentinel outside 0..996, so a call that fails to write the signature is caught by the
    // range checks.
    run.signature = -12345;
    run.bars = BasslineGen::style::generateImpl(static_cast<BasslineGen::Genre>(genre), bars, seed, knobs,
                                                &run.signature, &run.stats);
    return run;
}

using NoteTuple = std::tuple<int32_t, int32_t, int32_t, int32_t, bool, bool>;

// Tuple order is step, degree, length, velocity, slide, ghost, so bars compare field by field in
// that order.
inline std::vector<NoteTuple> tuples(const Bar& bar)
{
    std::vector<NoteTuple> out;
    for (const AbstractNote& n : bar)
        out.emplace_back(n.step, n.degree, n.lenX100, n.velX127, n.slide, n.ghost);
    return out;
}

inline std::vector<std::vector<NoteTuple>> tuples(const Bars& bars)
{
    std::vector<std::vector<NoteTuple>> out;
    for (const Bar& bar : bars)
        out.push_back(tuples(bar));
    return out;
}

} // namespace StyleTest
