#pragma once

#include "style/AttemptTests.h"
#include "style/Forms.h"
#include "style/GenerateStats.h"
#include "style/RunSetup.h"
#include "style/StyleTypes.h"

#include <array>

namespace BasslineGen::style
{

using SectionStore = std::array<Bar, kNumLabels>;

// Builds every label of the form as a variation of the base bar, each tested against the never-copy list
// and across its seams with the labels already built. When one label fails 32 times every section becomes
// a copy of the base bar.
SectionStore buildSections(const RunSetup& run, const Bar& base, const Form& form, const AttemptTests& tests,
                           GenerateStats& stats);

} // namespace BasslineGen::style
