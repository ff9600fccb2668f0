#pragma once

#include "templates/PatternTemplate.h"
#include "templates/PitchHint.h"

namespace BasslineGen
{

enum class BarKind
{
    Plain,
    Variation,
    BuildUp,
    Fill
};

// The role of a bar in a pattern of the given length; lengths other than 1, 2 and 4 cycle the 8-bar form.
BarKind barKind(int32_t bars, int32_t bar);

// What every bar of one pattern shares while it is rendered and varied.
struct BarSettings
{
    const GeneratorParams& params;
    int32_t root;
};

// Plays the figure once as bar `bar`, drawing pitch, velocity, length and slide for each note.
Pattern renderBar(const PatternTemplate& figure, int32_t bar, const BarSettings& settings, TemplateRng& rng);

// Applies the bar's kind: a variation or build-up re-pitches and accents notes, a fill adds notes.
void varyBar(Pattern& notes, BarKind kind, int32_t bar, const BarSettings& settings, TemplateRng& rng);

} // namespace BasslineGen
