/*
 * Declares every host parameter as a constexpr record. Choice is a fixed list of item names with a
 * default index, Integer is a range with a default, and Unit is a 0..1 control with a default.
 * kBars is tied to BasslineGen::kBarCounts by a static_assert, and kUnits gathers the nine Unit
 * controls in host order.
 */
#pragma once

#include "PatternModel.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Every parameter the host sees, declared once: ID, name, choices or range, and default. Hosts save and
// automate parameters by ID, so an ID never changes.
namespace Parameters
{
// N is the item count, so listing more names than N fails to compile; lastIndex() gives N − 1,
// which is 11 for kKey's twelve keys.
template <std::size_t N> struct Choice
{
    // The ID the host saves and automates by; name is the label shown beside it.
    const char* id;
    const char* name;
    std::array<const char*, N> items;
    int32_t defaultIndex;

    static constexpr int32_t lastIndex() { return static_cast<int32_t>(N) - 1; }
};

struct Integer
{
    const char* id;
    const char* name;
    int32_t min;
    int32_t max;
    int32_t defaultValue;
};

// A control 0..1.
struct Unit
{
    const char* id;
    const char* name;
    float defaultValue;
};

inline constexpr Choice<12> kKey{
    "key", "Key", {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}, 0};
// Sized by BasslineGen::kNumScales, with BasslineGen::NaturalMinor used directly as the default
// index.
inline constexpr Choice<BasslineGen::kNumScales> kScale{"scale",
                                                        "Scale",
                                                        {"Major", "Natural Minor", "Harmonic Minor", "Dorian",
                                                         "Phrygian", "Mixolydian", "Aeolian",
                                                         "Phrygian Dominant", "Minor Pentatonic"},
                                                        BasslineGen::NaturalMinor};
// Sized by BasslineGen::kNumGenres, with BasslineGen::DeepHouse used directly as the default
// index.
inline constexpr Choice<BasslineGen::kNumGenres> kGenre{
    "genre",
    "Genre",
    {"Deep House", "Tech House", "Bass House", "Afro / Latin House", "Techno", "Melodic / Prog House",
     "UK Garage / 2-Step", "Electro House"},
    BasslineGen::DeepHouse};
// Default index 1 is the "2 Bars" item.
inline constexpr Choice<4> kBars{"bars", "Bars", {"1 Bar", "2 Bars", "4 Bars", "8 Bars"}, 1};
// Choice i of kBars stands for BasslineGen::kBarCounts[i].
static_assert(kBars.items.size() == BasslineGen::kBarCounts.size());
inline constexpr Integer kBaseOctave{"baseOctave", "Base Octave", 1, 4, 2};

inline constexpr Unit kDensity{"density", "Density", 0.5f};
inline constexpr Unit kSwing{"swing", "Swing", 0.1f};
inline constexpr Unit kVelocityRange{"velocityRange", "Velocity Range", 0.4f};
inline constexpr Unit kNoteLength{"noteLength", "Note Length", 0.5f};
inline constexpr Unit kOctaveSpread{"octaveSpread", "Octave Spread", 0.3f};
inline constexpr Unit kRestProb{"restProb", "Rest Probability", 0.15f};
inline constexpr Unit kSlideProb{"slideProb", "Slide Probability", 0.1f};
inline constexpr Unit kSyncopation{"syncopation", "Syncopation", 0.3f};
inline constexpr Unit kRandomness{"randomness", "Randomness", 0.4f};

// The controls in the host's parameter order, after the choices and the octave.
inline constexpr std::array<Unit, 9> kUnits{kDensity,  kSwing,     kVelocityRange, kNoteLength, kOctaveSpread,
                                            kRestProb, kSlideProb, kSyncopation,   kRandomness};
} // namespace Parameters
