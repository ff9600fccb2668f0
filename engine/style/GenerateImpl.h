#pragma once

#include "PatternModel.h"
#include "style/AttemptTests.h"
#include "style/GenerateStats.h"
#include "style/StyleTypes.h"

#include <cstdint>
#include <vector>

namespace BasslineGen::style
{

// The style engine: one bar of abstract notes per pattern bar (1, 2 or 4 bars; any other count gives the
// eight-bar layout), all repeating or varying one base bar. Deterministic in its arguments.
// `rhythmSignature` (must be valid) receives the step-mask signature 0..996 of the last base-bar attempt.
// `stats`, when given, receives what the run went through.
std::vector<std::vector<AbstractNote>> generateImpl(Genre genre, int bars, uint32_t seed, const Knobs& knobs,
                                                    int* rhythmSignature, GenerateStats* stats = nullptr);

// generateImpl with other attempt tests than the never-copy guard, for tests and benchmarks.
std::vector<std::vector<AbstractNote>> generateWithTests(Genre genre, int bars, uint32_t seed,
                                                         const Knobs& knobs, int* rhythmSignature,
                                                         GenerateStats* stats, const AttemptTests& tests);

} // namespace BasslineGen::style
