/*
 * Applies `count` rhythm edits to a bar. Each edit picks a beat and an operation from weights of
 * the model class at position `pos`, then adds a note on a free step of that beat, deletes one of
 * its notes, or moves one by a sixteenth.
 */
#include "style/RhythmEdits.h"

#include "style/NoteRules.h"
#include "style/PitchSampler.h"
#include "style/StyleTables.h"

namespace BasslineGen::style
{

namespace
{

enum RhythmOp : int32_t
{
    AddNote = 0,
    DeleteNote = 1,
    MoveNote = 2
};

void addNote(std::vector<AbstractNote>& bar, Stream& stream, int32_t modelClass, int32_t start,
             uint32_t occupied, const Ctx& ctx, bool newLen70)
{
    // A beat has four steps, so there are at most four free ones.
    int32_t free[4];
    int32_t numFree = 0;
    for (int32_t step = start; step < start + 4; ++step)
        if ((occupied & (1u << step)) == 0)
            free[numFree++] = step;
    if (numFree == 0)
        return;

    const int32_t target = free[stream.below(numFree)];
    const int32_t degree = samplePitch(stream, modelClass, stateBefore(bar, target), target, ctx, false, 0);
    // Velocity -1 fails the stored-velocity check in velocityEdit, so in applyKnobEdits the note
    // takes its positional velocity.
    bar.push_back({target, degree, newLen70 ? 70 : 100, -1, false, false});
    sortByStep(bar);
}

void deleteOrMove(std::vector<AbstractNote>& bar, Stream& stream, int32_t op, int32_t start,
                  uint32_t occupied)
{
    size_t candidates[4];
    int32_t numCandidates = 0;
    for (size_t i = 0; i < bar.size(); ++i)
        if (bar[i].step != 0 && bar[i].step >= start && bar[i].step < start + 4)
            candidates[numCandidates++] = i;
    if (numCandidates == 0)
        return;

    const size_t chosen = candidates[stream.below(numCandidates)];
    if (op == DeleteNote)
    {
        // Thin bars keep what they have.
        if (bar.size() >= 4)
            bar.erase(bar.begin() + static_cast<std::ptrdiff_t>(chosen));
        return;
    }

    // If the neighbour is taken or outside 1..15 the note stays, but its draws are still spent.
    const int32_t target = bar[chosen].step + (stream.coin() ? 1 : -1);
    if (freeOffDownbeat(occupied, target))
    {
        bar[chosen].step = target;
        sortByStep(bar);
    }
}

} // namespace

void rhythmEdits(std::vector<AbstractNote>& bar, Stream& stream, int32_t modelClass, int32_t pos,
                 int32_t count, const Ctx& ctx, bool newLen70)
{
    using namespace tables;
    for (int32_t edit = 0; edit < count; ++edit)
    {
        // The picked beat index times 4 is the beat's first step.
        const int32_t start = 4 * stream.pick(kVarBeatRhythmW[modelClass][pos]);
        const int32_t op = stream.pick(kVarOpW[modelClass][pos]);
        // Recomputed per edit, since earlier edits change which steps are taken.
        const uint32_t occupied = stepMask(bar);
        if (op == AddNote)
            addNote(bar, stream, modelClass, start, occupied, ctx, newLen70);
        else
            deleteOrMove(bar, stream, op, start, occupied);
    }
}

} // namespace BasslineGen::style
