#pragma once

#include "templates/PatternTemplate.h"
#include "templates/PitchHint.h"

namespace BasslineGen
{

// Copies the genre template that randomness reaches, perhaps blending in a second one, and writes its
// slot to params.templateUsed. The library constants are never touched.
PatternTemplate chooseTemplate(GeneratorParams& params, TemplateRng& rng);

// Pulls hits just ahead of the beat and may add a ghost on the last step.
void syncopate(PatternTemplate& figure, float syncopation, TemplateRng& rng);

// Up to two passes that each move, add or remove one hit; step 0 always keeps its hit.
void mutate(PatternTemplate& figure, float randomness, TemplateRng& rng);

} // namespace BasslineGen
