/*
 * Holds the shared pattern rules: per-genre knob defaults, scale interval tables, pitch folding
 * and finalisePattern, which turns any generator output into a valid pattern. finalisePattern
 * works in a fixed order: it drops notes outside the bars, repairs each note's fields, sorts by
 * step keeping the first note of each step, then gates lengths against the next note, wrapping
 * from the last note to the first. genrePreset copies one column of the default table into a
 * GeneratorParams and leaves key, scale, bars, seed and the rest at their defaults.
 */
#include "PatternModel.h"

#include <algorithm>
#include <cmath>

namespace BasslineGen
{

const float kGenreKnobDefaults[kNumPresetControls][kNumGenres] = {
    {0.45f, 0.6f, 0.7f, 0.5f, 0.65f, 0.5f, 0.45f, 0.55f},     // density
    {0.22f, 0.06f, 0.08f, 0.35f, 0.0f, 0.05f, 0.45f, 0.03f},  // swing
    {0.3f, 0.2f, 0.45f, 0.35f, 0.18f, 0.25f, 0.5f, 0.3f},     // velocityRange
    {0.55f, 0.3f, 0.35f, 0.5f, 0.35f, 0.6f, 0.4f, 0.45f},     // noteLength
    {0.25f, 0.4f, 0.5f, 0.2f, 0.25f, 0.35f, 0.35f, 0.45f},    // octaveSpread
    {0.08f, 0.04f, 0.04f, 0.06f, 0.05f, 0.05f, 0.1f, 0.05f},  // restProb
    {0.12f, 0.04f, 0.22f, 0.06f, 0.05f, 0.08f, 0.15f, 0.12f}, // slideProb
    {0.3f, 0.25f, 0.5f, 0.5f, 0.15f, 0.2f, 0.65f, 0.35f},     // syncopation
};

// NaturalMinor, Aeolian and any out-of-range value share the natural minor row; the pentatonic row
// fills five of the seven slots.
ScaleIntervals scaleIntervals(ScaleType scale)
{
    switch (scale)
    {
    case Major: return {{0, 2, 4, 5, 7, 9, 11}, 7};
    case HarmonicMinor: return {{0, 2, 3, 5, 7, 8, 11}, 7};
    case Dorian: return {{0, 2, 3, 5, 7, 9, 10}, 7};
    case Phrygian: return {{0, 1, 3, 5, 7, 8, 10}, 7};
    case Mixolydian: return {{0, 2, 4, 5, 7, 9, 10}, 7};
    case PhrygianDominant: return {{0, 1, 4, 5, 7, 8, 10}, 7};
    case MinorPentatonic: return {{0, 3, 5, 7, 10}, 5};
    case NaturalMinor:
    case Aeolian:
    default: return {{0, 2, 3, 5, 7, 8, 10}, 7};
    }
}

std::vector<int32_t> getScaleIntervals(ScaleType scale)
{
    const ScaleIntervals intervals = scaleIntervals(scale);
    return {intervals.begin(), intervals.end()};
}

// 110 drops two octaves to 86, and 10 rises two to 34. The 24..96 range spans six octaves, so
// every pitch lands inside.
int32_t foldIntoPitchRange(int32_t pitch)
{
    while (pitch < kMinPitch)
        pitch += 12;
    while (pitch > kMaxPitch)
        pitch -= 12;
    return pitch;
}

namespace
{
void repairFields(BassNote& note)
{
    note.pitch = foldIntoPitchRange(note.pitch);
    // A non-finite value gets a fixed default, since std::clamp would pass a NaN through
    // unchanged.
    note.velocity = std::isfinite(note.velocity) ? std::clamp(note.velocity, 0.05f, 1.0f) : 0.8f;
    note.length = std::isfinite(note.length) ? std::clamp(note.length, 0.1f, 16.0f) : 1.0f;
}

void gateLengths(Pattern& pattern, int32_t maxStep)
{
    const size_t n = pattern.size();
    for (size_t i = 0; i < n; ++i)
    {
        BassNote& note = pattern[i];
        // The last note measures to the first note one loop later. With notes at 0 and 12 in one
        // bar (maxStep 16), the second note's next is 16, a distance of 4.
        const int32_t next = i + 1 < n ? pattern[i + 1].step : pattern[0].step + maxStep;
        // A lone note would slide into itself, so its slide is cleared.
        if (n == 1)
            note.slide = false;
        const int32_t distance = next - note.step;
        // A sliding note is held right up to the next note's start. Any other note ends at least
        // 0.05 steps before it and is never shorter than 0.1: length 3 with the next note 2 steps
        // away becomes 1.95.
        if (note.slide)
            note.length = static_cast<float>(distance);
        else
            note.length = std::max(0.1f, std::min(note.length, static_cast<float>(distance) - 0.05f));
    }
}
} // namespace

void finalisePattern(Pattern& pattern, int32_t bars)
{
    // Bar counts outside 1..8 are clamped: 0 gives 16 steps and 20 gives 128.
    const int32_t maxStep = kStepsPerBar * std::clamp(bars, 1, kMaxBars);

    pattern.erase(std::remove_if(pattern.begin(), pattern.end(),
                                 [maxStep](const BassNote& note)
                                 { return note.step < 0 || note.step >= maxStep; }),
                  pattern.end());
    for (BassNote& note : pattern)
        repairFields(note);

    // stable_sort keeps the generator's order among equal steps, so unique keeps the first note
    // emitted for each step.
    std::stable_sort(pattern.begin(), pattern.end(),
                     [](const BassNote& a, const BassNote& b) { return a.step < b.step; });
    pattern.erase(std::unique(pattern.begin(), pattern.end(),
                              [](const BassNote& kept, const BassNote& next)
                              { return kept.step == next.step; }),
                  pattern.end());

    // Comes last because it reads each neighbour's step, which holds only once notes are sorted
    // and unique.
    gateLengths(pattern, maxStep);
}

GeneratorParams genrePreset(Genre genre)
{
    // Unknown genres fall back to column 0, DeepHouse.
    const int column = (genre >= 0 && genre < kNumGenres) ? static_cast<int>(genre) : 0;
    GeneratorParams params;
    params.genre = static_cast<Genre>(column);
    params.density = kGenreKnobDefaults[0][column];
    params.swing = kGenreKnobDefaults[1][column];
    params.velocityRange = kGenreKnobDefaults[2][column];
    params.noteLength = kGenreKnobDefaults[3][column];
    params.octaveSpread = kGenreKnobDefaults[4][column];
    params.restProb = kGenreKnobDefaults[5][column];
    params.slideProb = kGenreKnobDefaults[6][column];
    params.syncopation = kGenreKnobDefaults[7][column];
    return params;
}

} // namespace BasslineGen
