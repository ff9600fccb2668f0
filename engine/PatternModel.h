#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace BasslineGen
{

// One note of a pattern; a pattern is a vector of these sorted by step, one note per step.
struct BassNote
{
    int32_t step;
    int32_t pitch;
    float velocity;
    float length;
    bool slide;
};

using Pattern = std::vector<BassNote>;

enum ScaleType : int
{
    Major = 0,
    NaturalMinor,
    HarmonicMinor,
    Dorian,
    Phrygian,
    Mixolydian,
    Aeolian,
    PhrygianDominant,
    MinorPentatonic
};

enum Genre : int
{
    DeepHouse = 0,
    TechHouse,
    BassHouse,
    AfroLatinHouse,
    Techno,
    MelodicProgHouse,
    UKGarage2Step,
    ElectroHouse
};

constexpr int kNumScales = 9;
constexpr int kNumGenres = 8;
constexpr int kMaxBars = 8;
// The lengths a pattern comes in, in bars.
constexpr std::array<int32_t, 4> kBarCounts{1, 2, 4, 8};
constexpr int kStepsPerBar = 16;
constexpr int kMinPitch = 24;
constexpr int kMaxPitch = 96;

// Which generator made a pattern. Saved states store these numbers, so they never change.
constexpr int32_t kTemplateEngine = 1;
constexpr int32_t kStyleEngine = 2;

constexpr bool isKnownEngine(int32_t engine)
{
    return engine == kTemplateEngine || engine == kStyleEngine;
}

// MIDI pitch of a key's root in an octave: C of octave 2 is 36.
constexpr int32_t rootPitch(int32_t key, int32_t octave)
{
    return key + 12 * octave + 12;
}

struct GeneratorParams
{
    int32_t key = 0;
    ScaleType scale = NaturalMinor;
    Genre genre = DeepHouse;
    int32_t bars = 2;
    int32_t octave = 2;
    float density = 0.5f;
    float swing = 0.0f;
    float velocityRange = 0.4f;
    float noteLength = 0.5f;
    float octaveSpread = 0.3f;
    float restProb = 0.15f;
    float slideProb = 0.1f;
    float syncopation = 0.3f;
    float randomness = 0.4f;
    uint32_t seed = 0;
    std::array<bool, kMaxBars> lockedBars{};
    std::array<Pattern, kMaxBars> lockedNotes{};
    int32_t templateUsed = -1;
    int32_t engine = kTemplateEngine;
};

// Rows: density, swing, velocityRange, noteLength, octaveSpread, restProb, slideProb, syncopation.
// Columns: genres in Genre order.
constexpr int kNumPresetControls = 8;
extern const float kGenreKnobDefaults[kNumPresetControls][kNumGenres];

// A scale's intervals in semitones above its root, held by value: reading them allocates nothing.
struct ScaleIntervals
{
    std::array<int32_t, 7> semitones;
    std::size_t count;

    std::size_t size() const { return count; }
    int32_t operator[](std::size_t index) const { return semitones[index]; }
    const int32_t* begin() const { return semitones.data(); }
    const int32_t* end() const { return semitones.data() + count; }
};

ScaleIntervals scaleIntervals(ScaleType scale);
std::vector<int32_t> getScaleIntervals(ScaleType scale);

// Moves a pitch by whole octaves into kMinPitch..kMaxPitch.
int32_t foldIntoPitchRange(int32_t pitch);

// Repairs a pattern in place so that it satisfies every pattern invariant for the bar count.
void finalisePattern(Pattern& pattern, int32_t bars);

GeneratorParams genrePreset(Genre genre);

} // namespace BasslineGen
