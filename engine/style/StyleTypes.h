#pragma once

#include <cstdint>
#include <vector>

namespace BasslineGen::style
{

// The style engine's controls, each a percentage 0..100 (the engine clamps anything outside).
struct Knobs
{
    int32_t density;
    int32_t syncopation;
    int32_t randomness;
    int32_t velocityRange;
    int32_t noteLength;
    int32_t octaveSpread;
    int32_t restProb;
    int32_t slideProb;
};

// A note within one bar; the pitch is a scale degree (7 per octave, 0 = root) so one bar serves every key.
struct AbstractNote
{
    int32_t step;
    int32_t degree;
    int32_t lenX100;
    int32_t velX127; // -1 while a new note still waits for its velocity
    bool slide;
    bool ghost;
};

using Bar = std::vector<AbstractNote>;

// What the pitch sampler and the rhythm editor need to know about the run.
struct Ctx
{
    int32_t octaveSpread;
    int32_t defaultOctaveSpread;
};

} // namespace BasslineGen::style
