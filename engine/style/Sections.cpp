/*
 * Builds the section bars of a form as variations of the base bar. varySection copies the base and
 * applies one variation type, drawn per model class and section position: rhythm edits, a
 * regenerated second half, re-pitching or a transposition. It then gives each new note a length,
 * velocity and slide. SectionBuilder tries each label up to kMaxAttempts times, with every stream
 * keyed by label and attempt. It rejects a candidate the attempt tests block on its own or across
 * a seam with a label already built. Label 0 is the base bar itself.
 */
#include "style/Sections.h"

#include "style/BaseBar.h"
#include "style/NoteRules.h"
#include "style/PitchSampler.h"
#include "style/RhythmEdits.h"
#include "style/Stream.h"
#include "style/StyleTables.h"

#include <algorithm>

namespace BasslineGen::style
{

namespace
{

enum VariationType : int32_t
{
    Repitch = 0,
    Rhythm = 1,
    RhythmThenRepitch = 2,
    Transpose = 3
};

// A drawn edit count of 6 (last weight index plus one) rebuilds beats 3 and 4 instead of making
// six edits.
constexpr int32_t kRegenerateSecondHalf = 6;
constexpr int32_t kSectionStreamOffset = 16;
// A regenerated bar with fewer than three notes is replaced by an unchanged copy of the base bar.
constexpr size_t kMinRegeneratedNotes = 3;

// Keeps beats 1 and 2 and redraws beats 3 and 4 from the cell transitions that follow beat 2.
void regenerateSecondHalf(Bar& cand, const Bar& base, Stream& s, const RunSetup& run)
{
    using namespace tables;
    const int32_t c = run.modelClass;
    cand.erase(
        std::remove_if(cand.begin(), cand.end(), [](const AbstractNote& note) { return note.step >= 8; }),
        cand.end());
    int32_t cell2 = 0;
    for (const AbstractNote& note : cand)
        if (note.step >= 4)
            cell2 |= 1 << (note.step - 4);
    // Transition 1 leads from beat 2 to beat 3, and transition 2 from beat 3 to beat 4.
    const int32_t cell3 = s.pick(kCellW[c][1][cell2]);
    const int32_t cell4 = s.pick(kCellW[c][2][cell3]);
    // The pitch state starts at the last kept note's degree shifted into candidate index range, or
    // at the no-previous state when the bar is empty. Each new note then becomes the state for the
    // next.
    int32_t state = cand.empty() ? kNoPrevState : cand.back().degree + kPitchCandidateOffset;
    // Bit b stands for step 8+b: cell3 = 5 and cell4 = 1 give 21 = 0b10101, which means notes on
    // steps 8, 10 and 12.
    const int32_t half = cell3 + 16 * cell4;
    for (int32_t b = 0; b < 8; ++b)
    {
        if ((half & (1 << b)) == 0)
            continue;
        const int32_t degree = samplePitch(s, c, state, 8 + b, run.ctx, false, 0);
        // Velocity -1 marks the note as new, so assignLengths and voiceNewNotes act on it.
        cand.push_back({8 + b, degree, 100, -1, false, false});
        state = degree + kPitchCandidateOffset;
    }
    sortByStep(cand);
    if (cand.size() < kMinRegeneratedNotes)
        cand = base;
}

void repitch(Bar& cand, Stream& s, const RunSetup& run, int32_t pos)
{
    using namespace tables;
    const int32_t c = run.modelClass;
    // Makes one to three passes. Each pass picks a beat and then one non-ghost note in it, so a
    // note can be redrawn twice, and a beat with no notes uses up the pass.
    const int32_t times = s.pick(kVarNRepitchW[c][pos]) + 1;
    for (int32_t t = 0; t < times; ++t)
    {
        const int32_t start = 4 * s.pick(kVarBeatRepitchW[c][pos]);
        size_t candidates[4];
        int32_t numCandidates = 0;
        for (size_t i = 0; i < cand.size(); ++i)
            if (!cand[i].ghost && cand[i].step >= start && cand[i].step < start + 4)
                candidates[numCandidates++] = i;
        if (numCandidates == 0)
            continue;
        AbstractNote& note = cand[candidates[s.below(numCandidates)]];
        note.degree = samplePitch(s, c, stateBefore(cand, note.step), note.step, run.ctx, true, note.degree);
    }
}

void transpose(Bar& cand, Stream& s, const RunSetup& run, int32_t pos)
{
    // One shift is applied to the whole bar, and each result is clamped to -8..14. A degree of 12
    // shifted by 4 lands on 14.
    const int32_t shift = kTranspose[s.pick(tables::kVarTransposeW[run.modelClass][pos])];
    for (AbstractNote& note : cand)
        note.degree = std::clamp(note.degree + shift, -8, 14);
}

void assignLengths(Bar& cand, const RunSetup& run, int32_t label, int32_t attempt)
{
    if (!run.prototypePath)
    {
        Stream s(run.seed, StreamId::kArticulation, label + kSectionStreamOffset, attempt);
        assignCellLengths(cand, s, run);
        return;
    }
    // On the prototype path only new notes (velocity still -1) get a length. With noteLength 50,
    // lenNum is 80, so the length is 70*80/100 = 56 before clampLength.
    const int32_t newLength = clampLength((70 * run.lenNum) / 100);
    for (AbstractNote& note : cand)
        if (note.velX127 == -1)
            note.lenX100 = newLength;
}

// Notes kept from the base bar keep their velocities and slides; only the new ones are voiced.
void voiceNewNotes(Bar& cand, const RunSetup& run, int32_t label, int32_t attempt)
{
    Stream velocities(run.seed, StreamId::kVelocities, label + kSectionStreamOffset, attempt);
    Stream slides(run.seed, StreamId::kNoteEdits, label + kSectionStreamOffset, attempt);
    for (AbstractNote& note : cand)
    {
        // Notes that already have a velocity draw nothing, and a ghost takes no slide draw. A
        // note's draws therefore depend only on the new notes before it.
        if (note.velX127 != -1)
            continue;
        if (note.ghost)
        {
            note.velX127 = ghostVelocity(velocities);
            note.slide = false;
            continue;
        }
        note.velX127 = ordinaryVelocity(positionalVelocity(note.step), note.degree, velocities, run);
        note.slide = slides.percent(run.knobs.slideProb);
    }
}

Bar varySection(const RunSetup& run, const Bar& base, int32_t label, int32_t pos, int32_t attempt)
{
    using namespace tables;
    const int32_t c = run.modelClass;
    // Each variation works on a copy, so the base bar stays unchanged for every label and attempt.
    Bar cand = base;
    Stream s(run.seed, StreamId::kSectionVariation, label, attempt);
    // Type 2 applies rhythm edits first and then re-pitches the edited bar, with both steps
    // drawing from the same stream.
    const int32_t type = s.pick(kVarTypeW[c][pos]);
    if (type == Rhythm || type == RhythmThenRepitch)
    {
        const int32_t edits = s.pick(kVarNRhythmW[c][pos]) + 1;
        if (edits == kRegenerateSecondHalf)
            regenerateSecondHalf(cand, base, s, run);
        else
            rhythmEdits(cand, s, c, pos, edits, run.ctx, false);
    }
    if (type == Repitch || type == RhythmThenRepitch)
        repitch(cand, s, run, pos);
    if (type == Transpose)
        transpose(cand, s, run, pos);
    // Lengths must come before voicing, because the prototype branch finds new notes by their
    // velocity of -1, which voiceNewNotes overwrites.
    assignLengths(cand, run, label, attempt);
    voiceNewNotes(cand, run, label, attempt);
    return cand;
}

struct SectionBuilder
{
    const RunSetup& run;
    const Bar& base;
    const AttemptTests& tests;
    // Label pairs (left, right), passed to windowBlocked in that order.
    const std::vector<std::pair<int32_t, int32_t>> seams;
    SectionStore sections{};
    std::array<bool, kNumLabels> built{};

    // A seam is tested once both of its sides exist: the candidate on the label's side(s), built bars
    // on the other.
    bool seamsBlocked(int32_t label, const Bar& cand) const
    {
        for (const auto& [left, right] : seams)
        {
            if (left != label && right != label)
                continue;
            const int32_t other = left == label ? right : left;
            // A seam from a label to itself is checked at once, with the candidate on both sides.
            // A seam to an unbuilt label is skipped here and checked later, when that label is
            // built.
            if (other != label && !built[other])
                continue;
            const Bar& leftBar = left == label ? cand : sections[left];
            const Bar& rightBar = right == label ? cand : sections[right];
            if (tests.windowBlocked(leftBar, rightBar))
                return true;
        }
        return false;
    }

    bool build(int32_t label, const Form& form, GenerateStats& stats)
    {
        const int32_t pos = sectionPosition(label, form);
        // Because the attempt number keys every stream of the candidate, each retry draws new
        // numbers, while a rerun with the same seed repeats the same sequence.
        for (int32_t attempt = 0; attempt < kMaxAttempts; ++attempt)
        {
            ++stats.sectionAttempts;
            Bar cand = varySection(run, base, label, pos, attempt);
            if (tests.barBlocked(cand))
            {
                ++stats.sectionBlocked;
                continue;
            }
            if (seamsBlocked(label, cand))
            {
                ++stats.seamBlocked;
                continue;
            }
            sections[label] = std::move(cand);
            built[label] = true;
            return true;
        }
        return false;
    }
};

} // namespace

SectionStore buildSections(const RunSetup& run, const Bar& base, const Form& form, const AttemptTests& tests,
                           GenerateStats& stats)
{
    SectionBuilder builder{run, base, tests, seamPairs(form)};
    // Label 0 is the base bar and is never varied or tested.
    builder.sections[0] = base;
    builder.built[0] = true;
    // A label that appears again in the layout is built only once.
    for (const int32_t label : layoutFor(8, form))
    {
        if (builder.built[label])
            continue;
        if (!builder.build(label, form, stats))
        {
            // One failed label discards every section built so far, and each label becomes the
            // base bar.
            stats.sectionsFellBack = true;
            builder.sections.fill(base);
            return builder.sections;
        }
    }
    return builder.sections;
}

} // namespace BasslineGen::style
