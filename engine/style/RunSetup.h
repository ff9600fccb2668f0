#pragma once

#include "PatternModel.h"
#include "style/StyleTypes.h"

#include <cstdint>

namespace BasslineGen::style
{

// Everything a run fixes before its first attempt: the clamped knobs, the genre's neutral values, the
// derived integer factors, and which of the two ways of making a base bar the run takes.
struct RunSetup
{
    uint32_t seed;
    int32_t genre;
    Knobs knobs;
    int32_t defSync;
    int32_t defDensity;
    int32_t defOct;
    int32_t defLenBias;
    int32_t band;
    int32_t syncAdj;
    int32_t densAdj;
    int32_t lenNum;
    int32_t lenDen;
    int32_t velSpan;
    int32_t velHalf;
    Ctx ctx;
    bool prototypePath;
    int32_t modelClass;
    int32_t articulationRow; // cell path only
};

RunSetup prepareRun(Genre genre, uint32_t seed, const Knobs& knobs);

} // namespace BasslineGen::style
