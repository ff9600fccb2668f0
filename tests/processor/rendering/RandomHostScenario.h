#pragma once

#include "HostScenario.h"

#include <cstdint>

// A host drawn at random from what real hosts do: sample rates, fixed and varying block sizes, tempos, tempo
// steps and ramps, a tempo reported stale inside ramps or in another note value, positions exact or rounded
// to 960 or 1920 a quarter, loops with and without loop points, split at the loop end or wrapped inside
// blocks (shorter than a block too), locates, stalls and stops, swing, and a pattern whose notes may sound
// across the loop's end. One seed is one scenario on every machine.
HostScenario randomHostScenario(uint64_t seed);
