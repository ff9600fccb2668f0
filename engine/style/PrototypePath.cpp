/*
 * Builds a prototype-path base-bar attempt: one stream picks a genre prototype, a second fills in
 * its sampled degrees and may apply rhythm edits.
 */
#include "style/PrototypePath.h"

#include "style/PitchSampler.h"
#include "style/RhythmEdits.h"
#include "style/Stream.h"
#include "style/StyleTables.h"

#include <algorithm>

namespace BasslineGen::style
{

namespace
{

// Sub-index that keeps the choice stream apart from the body stream, which is created with
// (attempt, 0).
constexpr int32_t kPrototypeOfAttempt = 4095;

int32_t choosePrototype(const RunSetup& run, int32_t attempt)
{
    const int32_t n = tables::kGenreNumProtos[run.genre];
    // Randomness widens the pool from 1 to all n prototypes, and the pool is never below 3: n = 10
    // and randomness 50 give (450 + 50)/100 + 1 = 6.
    const int32_t widened = std::min(n, ((n - 1) * run.knobs.randomness + 50) / 100 + 1);
    const int32_t pool = std::max(3, widened);
    Stream choice(run.seed, StreamId::kPrototype, kPrototypeOfAttempt, attempt);
    return choice.below(pool);
}

} // namespace

Bar buildPrototypeBar(const RunSetup& run, int32_t attempt)
{
    using namespace tables;
    const int32_t g = run.genre;
    const int32_t proto = choosePrototype(run, attempt);
    const int8_t* hits = kProtoHits[g][proto];
    const int8_t* degrees = kProtoK[g][proto];
    const int16_t* lengths = kProtoLenX100[g][proto];
    const int16_t* velocities = kProtoVelX127[g][proto];

    Stream body(run.seed, StreamId::kPrototype, attempt, 0);
    Bar bar;
    int32_t state = kNoPrevState;
    for (int32_t step = 0; step < 16; ++step)
    {
        const int32_t hit = hits[step];
        if (hit == 0)
            continue;
        // Hit 0 is no note, 2 a ghost, any other value a sounding note; ghosts keep degree 0.
        const bool ghost = hit == 2;
        int32_t degree = 0;
        if (!ghost)
        {
            degree = degrees[step];
            if (degree == kProtoSampledDegree)
                degree = samplePitch(body, run.modelClass, state, step, run.ctx, false, 0);
        }
        const int32_t length = lengths[step] < 2 ? 70 : lengths[step];
        bar.push_back({step, degree, length, velocities[step], false, ghost});
        // Ghosts update the state too, to the root's state.
        state = degree + kPitchCandidateOffset;
    }

    // Edits happen with chance 6 times the band, two of them with chance 2 times the band: band 2
    // edits when r is 88 or more and makes two edits from 96.
    const int32_t r = body.below(100);
    if (r >= 100 - 6 * run.band)
    {
        const int32_t edits = r >= 100 - 2 * run.band ? 2 : 1;
        rhythmEdits(bar, body, run.modelClass, 0, edits, run.ctx, true);
    }
    return bar;
}

} // namespace BasslineGen::style
