#pragma once

#include "PatternModel.h"
#include "style/StyleTypes.h"

#include <cstdint>

namespace BasslineGen::style
{

// A control 0..1 as a style knob: times 100 in single precision, rounded half up (0.125 gives 13).
int32_t knobPercent(float control);

Knobs knobsFrom(const GeneratorParams& params);

} // namespace BasslineGen::style
