#pragma once

#include "PatternModel.h"

#include <array>
#include <cstdint>

namespace BasslineGen
{

constexpr uint8_t kNoHit = 0;
constexpr uint8_t kHit = 1;
constexpr uint8_t kGhostHit = 2;
constexpr int8_t kRandomPitchHint = -1;
// Stored lengths and velocities at or below this mean "none stored": the engine uses its defaults.
constexpr float kNoStoredValue = 0.01f;

// A hand-made one-bar figure: four parallel arrays over the bar's sixteen steps.
struct PatternTemplate
{
    std::array<uint8_t, kStepsPerBar> hits;
    std::array<float, kStepsPerBar> length;
    std::array<float, kStepsPerBar> velocity;
    std::array<int8_t, kStepsPerBar> pitchHint;
};

} // namespace BasslineGen
