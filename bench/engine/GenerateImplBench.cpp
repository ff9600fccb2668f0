#include "PatternModel.h"
#include "style/AttemptTests.h"
#include "style/GenerateImpl.h"
#include "style/KnobPercent.h"

#include <benchmark/benchmark.h>

namespace
{

namespace style = BasslineGen::style;

style::Knobs presetKnobs(BasslineGen::Genre genre)
{
    return style::knobsFrom(BasslineGen::genrePreset(genre));
}

// A typical request: eight bars at the genre's presets, a new seed each time.
void BM_GenerateImpl(benchmark::State& state)
{
    const auto genre = static_cast<BasslineGen::Genre>(state.range(0));
    const style::Knobs knobs = presetKnobs(genre);
    uint32_t seed = 1;
    for (auto _ : state)
    {
        int signature = 0;
        benchmark::DoNotOptimize(style::generateImpl(genre, 8, seed++, knobs, &signature));
    }
}
BENCHMARK(BM_GenerateImpl)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// The worst case: every attempt runs the full never-copy test and is rejected anyway, so the run makes
// 32 base-bar attempts and 32 attempts of its first section before both fallbacks.
bool guardThenReject(const style::Bar& bar)
{
    benchmark::DoNotOptimize(style::barBlocked(bar));
    return true;
}

bool seamsThenReject(const style::Bar& left, const style::Bar& right)
{
    benchmark::DoNotOptimize(style::windowBlocked(left, right));
    return true;
}

void BM_GenerateImplEveryAttemptRejected(benchmark::State& state)
{
    const auto genre = static_cast<BasslineGen::Genre>(state.range(0));
    const style::Knobs dense{100, 50, 100, 50, 50, 50, 0, 20};
    uint32_t seed = 1;
    for (auto _ : state)
    {
        int signature = 0;
        benchmark::DoNotOptimize(style::generateWithTests(genre, 8, seed++, dense, &signature, nullptr,
                                                          {&guardThenReject, &seamsThenReject}));
    }
}
BENCHMARK(BM_GenerateImplEveryAttemptRejected)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

} // namespace
