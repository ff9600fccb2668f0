#include "templates/TemplateEngine.h"

#include <benchmark/benchmark.h>

namespace
{

// A full eight-bar request with busy controls, so that every bar kind, ghost and approach path runs.
void BM_GenerateOfflineEightBars(benchmark::State& state)
{
    BasslineGen::GeneratorParams params = BasslineGen::genrePreset(BasslineGen::BassHouse);
    params.bars = 8;
    params.randomness = 0.7f;
    params.density = 0.85f;
    uint32_t seed = 1;
    for (auto _ : state)
    {
        params.seed = seed++;
        benchmark::DoNotOptimize(BasslineGen::generateOffline(params));
    }
}
BENCHMARK(BM_GenerateOfflineEightBars);

} // namespace
