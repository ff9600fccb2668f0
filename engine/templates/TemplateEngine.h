#pragma once

#include "PatternModel.h"

namespace BasslineGen
{

// Engine 1: plays back and varies one genre template per pattern. The same record, seed included, always
// gives the same finalised pattern. Writes the chosen pool slot to params.templateUsed.
Pattern generateOffline(GeneratorParams& params);

} // namespace BasslineGen
