/*
 * Turns a genre, seed and knob settings into the fixed setup of one run. It clamps each knob to
 * 0..100, copies the genre's neutral values, and derives integer factors from the gap between each
 * knob and its neutral value. It then chooses between the prototype path and the cell path. The
 * choice draws only from streams keyed by the seed, so the same inputs always give the same path,
 * model class and articulation row.
 */
#include "style/RunSetup.h"

#include "style/Stream.h"
#include "style/StyleTables.h"

#include <algorithm>

namespace BasslineGen::style
{

namespace
{

Knobs clampKnobs(const Knobs& k)
{
    const auto pct = [](int32_t v) { return std::clamp(v, 0, 100); };
    return {pct(k.density),    pct(k.syncopation),  pct(k.randomness), pct(k.velocityRange),
            pct(k.noteLength), pct(k.octaveSpread), pct(k.restProb),   pct(k.slideProb)};
}

bool alwaysPrototype(int32_t genre)
{
    return genre == BassHouse || genre == Techno || genre == UKGarage2Step || genre == ElectroHouse;
}

void choosePath(RunSetup& run)
{
    using namespace tables;
    const int32_t g = run.genre;
    run.prototypePath = true;
    run.modelClass = kGenreModelClass[g];
    run.articulationRow = 0;
    // These four genres draw nothing and keep the prototype path with the genre's default model
    // class.
    if (alwaysPrototype(g))
        return;

    Stream choice(run.seed, StreamId::kRunChoice, 0, 0);
    // For tech house the short-circuit skips the percent draw, so it always falls through to the
    // cell path.
    if (g != TechHouse && choice.percent(kGenreProtoPct[g]))
        return;

    run.prototypePath = false;
    // Maps density 0..100 onto index 0..10: 50*103 = 5150, and 5150 >> 10 = 5; 100 gives 10.
    const int32_t densityIndex = (run.knobs.density * 103) >> 10;
    const int32_t entry = choice.pick(kGenreDensityClassW[g][densityIndex], kGenreNumClasses[g]);
    run.modelClass = kGenreClasses[g][entry];
    Stream articulation(run.seed, StreamId::kArticulation, 0, 0);
    run.articulationRow = articulation.pick(kArtW[run.modelClass]);
}

} // namespace

RunSetup prepareRun(Genre genre, uint32_t seed, const Knobs& knobs)
{
    using namespace tables;
    RunSetup run{};
    run.seed = seed;
    run.genre = (genre >= 0 && genre < kNumGenres) ? static_cast<int32_t>(genre) : 0;
    run.knobs = clampKnobs(knobs);
    const Knobs& k = run.knobs;
    const int32_t g = run.genre;
    run.defSync = kGenreDefaultSync[g];
    run.defDensity = kGenreDefaultDensity[g];
    run.defOct = kGenreDefaultOctSpread[g];
    run.defLenBias = kGenreDefaultLenBias[g];
    run.band = k.randomness / 10;
    // Integer division truncates toward zero: syncopation 30 against a default of 50 gives
    // 96*-20/100 = -19.
    run.syncAdj = (96 * (k.syncopation - run.defSync)) / 100;
    run.densAdj = (64 * (k.density - run.defDensity)) / 100;
    run.lenNum = 40 + (80 * k.noteLength) / 100;
    run.lenDen = 40 + (80 * run.defLenBias) / 100;
    // velocityRange 100 gives a span of 52 and a half of 25.
    run.velSpan = (51 * k.velocityRange) / 100 + 1;
    run.velHalf = (51 * k.velocityRange) / 200;
    run.ctx = {k.octaveSpread, run.defOct};
    choosePath(run);
    return run;
}

} // namespace BasslineGen::style
