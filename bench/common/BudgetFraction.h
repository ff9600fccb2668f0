#pragma once

#include <benchmark/benchmark.h>

// Reports the measured time per iteration as a fraction of the given real-time budget (the library prints
// the inverted rate with an "s" suffix: 589.8us there reads as a fraction of 0.0005898).
inline void reportBudgetFraction(benchmark::State& state, double budgetSeconds)
{
    state.counters["budget_fraction"] = benchmark::Counter(
        budgetSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
