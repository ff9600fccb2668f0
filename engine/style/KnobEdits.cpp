/*
 * Shapes one base-bar attempt by the knobs. Syncopation, octave spread and lengths each draw from
 * their own stream keyed by seed and attempt. One velocity stream is shared by velocityEdit and
 * the ghost notes densityEdit adds, and one edits stream is shared by the density, rest and slide
 * edits, so their call order fixes which draw each edit sees. Edits that compare a knob with the
 * genre default do nothing at the default and grow in chance the further the knob moves toward 0
 * or 100.
 */
#include "style/KnobEdits.h"

#include "style/NoteRules.h"
#include "style/PitchSampler.h"
#include "style/Stream.h"

namespace BasslineGen::style
{

namespace
{

// Drops the notes the predicate names, asking it once per note in bar order (it may draw).
template <typename Predicate> void dropNotes(Bar& bar, Predicate drop)
{
    // Survivors go into a fresh bar that is then swapped in, so the predicate is asked exactly
    // once per note in bar order and consumes a fixed number of draws.
    Bar kept;
    kept.reserve(bar.size());
    for (const AbstractNote& note : bar)
        if (!drop(note))
            kept.push_back(note);
    bar.swap(kept);
}

// Above the genre's default notes are pushed onto off-beat sixteenths, below it pulled onto even steps.
void syncopationEdit(Bar& bar, const RunSetup& run, int32_t attempt)
{
    const int32_t d = run.knobs.syncopation - run.defSync;
    if (d == 0)
        return;
    // The chance scales with the distance from the default up to 60 at either end: default 40 and
    // knob 70 give d = 30 and p = 60*30/60 = 30.
    const int32_t p = d > 0 ? (60 * d) / (100 - run.defSync) : (60 * -d) / run.defSync;
    // Above the default, notes on even steps are moved to odd neighbours; below it, notes on odd
    // steps are moved to even neighbours.
    const int32_t eligibleParity = d > 0 ? 0 : 1;
    Stream s(run.seed, StreamId::kSyncopationEdit, 0, attempt);
    uint32_t occupied = stepMask(bar);
    for (AbstractNote& note : bar)
    {
        // Short-circuit order matters: ghosts, the downbeat and notes of the wrong parity take no
        // draw at all.
        if (note.ghost || note.step == 0 || note.step % 2 != eligibleParity || !s.percent(p))
            continue;
        const int32_t dir = s.coin() ? 1 : -1;
        int32_t target = note.step;
        // Tries the drawn direction first, then the other; when neither neighbour is free (or
        // would be step 0 or 16) the note stays put, e.g. a note on 4 with 5 taken and 3 free
        // moves to 3.
        if (freeOffDownbeat(occupied, note.step + dir))
            target = note.step + dir;
        else if (freeOffDownbeat(occupied, note.step - dir))
            target = note.step - dir;
        // The mask follows each move so later notes cannot land on a step just taken.
        occupied = (occupied & ~(1u << note.step)) | (1u << target);
        note.step = target;
    }
    // Keeps the bar in step order, which assignCellLengths needs to measure each gap to the next
    // note.
    sortByStep(bar);
}

// Above the default, notes within -6..6 go up one octave (+7); below it, notes outside that range
// fold one octave toward the root, so -7 becomes 0 and 9 becomes 2. Ghosts and the downbeat are
// never touched.
void octaveSpreadEdit(Bar& bar, const RunSetup& run, int32_t attempt)
{
    const int32_t d = run.knobs.octaveSpread - run.defOct;
    if (d == 0)
        return;
    Stream s(run.seed, StreamId::kOctaveSpreadEdit, 0, attempt);
    if (d > 0)
    {
        const int32_t p = (60 * d) / (100 - run.defOct);
        for (AbstractNote& note : bar)
            if (!note.ghost && note.step != 0 && note.degree >= -6 && note.degree <= 6 && s.percent(p))
                note.degree += 7;
        return;
    }
    const int32_t p = (60 * -d) / run.defOct;
    for (AbstractNote& note : bar)
        if (!note.ghost && note.step != 0 && (note.degree <= -7 || note.degree >= 7) && s.percent(p))
            note.degree += note.degree < 0 ? 7 : -7;
}

// The prototype path scales each stored length (under 2 read as 70) by lenNum/100 and then by
// 85..115 percent: stored 70, lenNum 100 and a draw of 30 give 70*115/100 = 80.
void lengthEdit(Bar& bar, const RunSetup& run, int32_t attempt)
{
    Stream s(run.seed, StreamId::kLengthEdit, 0, attempt);
    if (!run.prototypePath)
    {
        assignCellLengths(bar, s, run);
        return;
    }
    for (AbstractNote& note : bar)
    {
        const int32_t stored = note.lenX100 < 2 ? 70 : note.lenX100;
        const int32_t x = (stored * run.lenNum) / 100;
        note.lenX100 = clampLength((x * (85 + s.below(31))) / 100);
    }
}

// A stored velocity is used only on the prototype path and only when at least 2; anything lower
// falls back to the step's positional velocity.
void velocityEdit(Bar& bar, Stream& velocities, const RunSetup& run)
{
    for (AbstractNote& note : bar)
    {
        if (note.ghost)
        {
            note.velX127 = ghostVelocity(velocities);
            continue;
        }
        const bool storedVelocity = run.prototypePath && note.velX127 >= 2;
        const int32_t base = storedVelocity ? note.velX127 : positionalVelocity(note.step);
        note.velX127 = ordinaryVelocity(base, note.degree, velocities, run);
    }
}

// The cell path weighs density in its candidate scores already; only prototypes are thickened or thinned.
void densityEdit(Bar& bar, Stream& edits, Stream& velocities, const RunSetup& run)
{
    const int32_t density = run.knobs.density;
    if (!run.prototypePath || density == run.defDensity)
        return;
    if (density > run.defDensity)
    {
        // New ghost notes fill empty steps with a chance up to 30: default 50 and density 100 give
        // 30*50/50 = 30 per empty step.
        const int32_t p = (30 * (density - run.defDensity)) / (100 - run.defDensity);
        const uint32_t occupied = stepMask(bar);
        for (int32_t step = 0; step < 16; ++step)
            if ((occupied & (1u << step)) == 0 && edits.percent(p))
                bar.push_back({step, 0, 80, ghostVelocity(velocities), false, true});
        sortByStep(bar);
        return;
    }
    // Thinning removes non-ghost notes off the downbeat with a chance of up to 21, e.g. default 50
    // and density 0 give 21.
    const int32_t p = (21 * (run.defDensity - density)) / run.defDensity;
    dropNotes(bar,
              [&](const AbstractNote& note) { return !note.ghost && note.step != 0 && edits.percent(p); });
}

// The downbeat is never dropped and takes no draw; every other note, ghosts included, takes one
// draw.
void restEdit(Bar& bar, Stream& edits, const RunSetup& run)
{
    dropNotes(bar,
              [&](const AbstractNote& note) { return note.step != 0 && edits.percent(run.knobs.restProb); });
}

// Overwrites any slide flag already set; ghosts get false without a draw.
void slideEdit(Bar& bar, Stream& edits, const RunSetup& run)
{
    for (AbstractNote& note : bar)
        note.slide = !note.ghost && edits.percent(run.knobs.slideProb);
}

} // namespace

// Syncopation runs before lengths so gaps are measured on the final steps, and density runs before
// rests so added ghosts can also be dropped.
void applyKnobEdits(Bar& bar, const RunSetup& run, int32_t attempt)
{
    syncopationEdit(bar, run, attempt);
    octaveSpreadEdit(bar, run, attempt);
    lengthEdit(bar, run, attempt);
    Stream velocities(run.seed, StreamId::kVelocities, 0, attempt);
    velocityEdit(bar, velocities, run);
    Stream edits(run.seed, StreamId::kNoteEdits, 0, attempt);
    densityEdit(bar, edits, velocities, run);
    restEdit(bar, edits, run);
    slideEdit(bar, edits, run);
}

} // namespace BasslineGen::style
