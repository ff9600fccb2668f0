#include "PatternModel.h"

#include <benchmark/benchmark.h>

namespace
{
// A full eight-bar pattern in reverse order with out-of-range fields, so every stage has work to do.
BasslineGen::Pattern unruly8Bars()
{
    BasslineGen::Pattern pattern;
    for (int32_t step = 127; step >= 0; --step)
        pattern.push_back({step, 10 + step, 1.2f, 20.0f, step % 3 == 0});
    return pattern;
}

void BM_FinalisePattern8Bars(benchmark::State& state)
{
    const BasslineGen::Pattern input = unruly8Bars();
    BasslineGen::Pattern pattern;
    pattern.reserve(input.size());
    for (auto _ : state)
    {
        pattern.assign(input.begin(), input.end());
        BasslineGen::finalisePattern(pattern, 8);
        benchmark::DoNotOptimize(pattern.data());
    }
}
BENCHMARK(BM_FinalisePattern8Bars);
} // namespace
