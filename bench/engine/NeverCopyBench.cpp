/*
 * Times the never-copy checks on fixed inputs: blockedEitherReading over parallel step and degree
 * arrays of sixteen and eight notes, and windowBlocked over a pair of bars built by barOf. Every
 * input is built before the timed loop, and DoNotOptimize keeps each result alive so the call
 * cannot be dropped.
 */
#include "style/NeverCopy.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using BasslineGen::style::AbstractNote;

// A full bar of sixteenths that is not listed: every reading and neighbour gets looked up.
void BM_BlockedEitherReading16Notes(benchmark::State& state)
{
    int steps[16];
    int degrees[16];
    const int line[16] = {0, 0, 4, 0, 6, 0, 2, 3, 0, 0, 4, 0, 1, 0, 5, 4};
    for (int s = 0; s < 16; ++s)
    {
        steps[s] = s;
        degrees[s] = line[s];
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(BasslineGen::style::blockedEitherReading(steps, degrees, 16));
}
BENCHMARK(BM_BlockedEitherReading16Notes);

// An eight-note bar also tries every free step with every degree.
void BM_BlockedEitherReading8Notes(benchmark::State& state)
{
    const int steps[8] = {0, 2, 3, 6, 8, 10, 11, 14};
    const int degrees[8] = {0, 0, 5, 4, 0, 1, 2, 6};
    for (auto _ : state)
        benchmark::DoNotOptimize(BasslineGen::style::blockedEitherReading(steps, degrees, 8));
}
BENCHMARK(BM_BlockedEitherReading8Notes);

// Builds a bar from parallel vectors, so degrees must be at least as long as steps; the four
// trailing fields are the same for every note, leaving only step and degree to vary between
// inputs.
std::vector<AbstractNote> barOf(const std::vector<int>& steps, const std::vector<int>& degrees)
{
    std::vector<AbstractNote> bar;
    for (size_t i = 0; i < steps.size(); ++i)
        bar.push_back({steps[i], degrees[i], 100, 100, false, false});
    return bar;
}

void BM_WindowBlocked(benchmark::State& state)
{
    const std::vector<AbstractNote> left = barOf({0, 2, 3, 6, 8, 10, 11, 14}, {0, 0, 5, 4, 0, 1, 2, 6});
    const std::vector<AbstractNote> right = barOf({0, 3, 6, 7, 10, 12, 14}, {0, 2, 0, -1, 4, 0, 3});
    for (auto _ : state)
        benchmark::DoNotOptimize(BasslineGen::style::windowBlocked(left, right));
}
BENCHMARK(BM_WindowBlocked);

} // namespace
