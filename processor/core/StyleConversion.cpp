/*
 * Converts between pattern notes and the style engine's bars of degree-based notes: pitches go to
 * degrees through the scale's semitone row and back, and notes are split into or gathered from
 * bars by step.
 */
#include "StyleConversion.h"

#include "PitchArithmetic.h"

#include <algorithm>

namespace
{
constexpr int32_t kDegreesPerOctave = BasslineGen::style::kNumDegreesPerOctave;
constexpr size_t kMaxPatternNotes = BasslineGen::kMaxBars * BasslineGen::kStepsPerBar;
constexpr int32_t kGuardLength = 100;
constexpr int32_t kGuardVelocity = 100;

// Scales up to lastOwnRow use their own row of kSemis; any other scale, negative ones included,
// uses the Natural Minor row.
int32_t semisRow(int32_t scale, int32_t lastOwnRow)
{
    return (scale >= 0 && scale <= lastOwnRow) ? scale : static_cast<int32_t>(BasslineGen::NaturalMinor);
}
} // namespace

int32_t pitchFromDegree(int32_t degree, int32_t key, int32_t scale, int32_t octave)
{
    // Negative degrees fall into lower octaves: with 7 degrees per octave, degree -1 gives octaves
    // -1 and index 6.
    const int32_t octaves = floorDiv(degree, kDegreesPerOctave);
    const int32_t index = degree - kDegreesPerOctave * octaves;
    const int32_t row = semisRow(scale, BasslineGen::MinorPentatonic);
    return BasslineGen::foldIntoPitchRange(BasslineGen::rootPitch(key, octave + octaves) +
                                           BasslineGen::style::kSemis[row][index]);
}

int32_t degreeFromPitch(int32_t pitch, int32_t key, int32_t scale, int32_t octave)
{
    const int32_t rel = pitch - BasslineGen::rootPitch(key, octave);
    const int32_t octaves = floorDiv(rel, 12);
    const int32_t semitone = rel - 12 * octaves;
    // Here the last own row is PhrygianDominant, so scales after it read through Natural Minor,
    // unlike in pitchFromDegree.
    const int32_t row = semisRow(scale, BasslineGen::PhrygianDominant);
    int32_t index = 0;
    // Keeps the highest row entry at or below the semitone; when none is, index stays 0.
    for (int32_t i = 0; i < kDegreesPerOctave; ++i)
        if (BasslineGen::style::kSemis[row][i] <= semitone)
            index = i;
    return kDegreesPerOctave * octaves + index;
}

BasslineGen::Pattern notesFromStyleBars(const std::vector<BasslineGen::style::Bar>& bars,
                                        const BasslineGen::GeneratorParams& params)
{
    BasslineGen::Pattern notes;
    notes.reserve(kMaxPatternNotes);
    // Each bar's steps shift by kStepsPerBar per bar; velX127 127 gives velocity 1, lenX100 50
    // gives length 0.5.
    for (size_t bar = 0; bar < bars.size(); ++bar)
        for (const auto& note : bars[bar])
            notes.push_back({note.step + BasslineGen::kStepsPerBar * static_cast<int32_t>(bar),
                             pitchFromDegree(note.degree, params.key, params.scale, params.octave),
                             static_cast<float>(note.velX127) / 127.0f,
                             static_cast<float>(note.lenX100) / 100.0f, note.slide});
    return notes;
}

std::vector<BasslineGen::style::Bar> styleBarsFromNotes(const BasslineGen::Pattern& notes, int32_t bars,
                                                        int32_t key, int32_t scale, int32_t octave)
{
    const int32_t barCount = std::clamp(bars, 1, BasslineGen::kMaxBars);
    std::vector<BasslineGen::style::Bar> result(static_cast<size_t>(barCount));
    for (const auto& note : notes)
    {
        // Negative steps and steps beyond the last bar are dropped rather than folded in.
        if (note.step < 0 || note.step / BasslineGen::kStepsPerBar >= barCount)
            continue;
        // Only step and the pitch's degree come from the note; length and velocity are fixed
        // values.
        result[static_cast<size_t>(note.step / BasslineGen::kStepsPerBar)].push_back(
            {note.step % BasslineGen::kStepsPerBar, degreeFromPitch(note.pitch, key, scale, octave),
             kGuardLength, kGuardVelocity, false, false});
    }
    return result;
}
