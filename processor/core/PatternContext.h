#pragma once

#include "Parameters.h"
#include "PatternModel.h"

#include <cstdint>

// What a pattern was made for: key, scale, bar count and base octave.
struct PatternContext
{
    int32_t key = Parameters::kKey.defaultIndex;
    int32_t scale = Parameters::kScale.defaultIndex;
    int32_t bars = BasslineGen::kBarCounts[Parameters::kBars.defaultIndex];
    int32_t octave = Parameters::kBaseOctave.defaultValue;

    bool operator==(const PatternContext& other) const
    {
        return key == other.key && scale == other.scale && bars == other.bars && octave == other.octave;
    }
    bool operator!=(const PatternContext& other) const { return !(*this == other); }
};

// Where the live pattern came from.
struct PatternMeta
{
    int32_t engine = BasslineGen::kTemplateEngine;
    uint32_t seed = 0;
    int32_t lastTemplate = -1;
    PatternContext sourceContext;
    int32_t revision = 0;

    // A seeded pattern is remade from its seed; any other one is re-fitted from its source notes.
    bool isSeeded() const { return BasslineGen::isKnownEngine(engine) && seed != 0; }
};
