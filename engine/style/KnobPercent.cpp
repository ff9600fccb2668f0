/*
 * Turns 0..1 float controls into integer percent knobs by rounding half up, and packs a parameter
 * set's eight controls into a Knobs value.
 */
#include "style/KnobPercent.h"

#include <cmath>

namespace BasslineGen::style
{

int32_t knobPercent(float control)
{
    // Values outside 0..1 are not clamped.
    return static_cast<int32_t>(std::floor(control * 100.0f + 0.5f));
}

Knobs knobsFrom(const GeneratorParams& params)
{
    // Aggregate initialisation: this order must match the member order of Knobs.
    return {knobPercent(params.density),    knobPercent(params.syncopation),
            knobPercent(params.randomness), knobPercent(params.velocityRange),
            knobPercent(params.noteLength), knobPercent(params.octaveSpread),
            knobPercent(params.restProb),   knobPercent(params.slideProb)};
}

} // namespace BasslineGen::style
