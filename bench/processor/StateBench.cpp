/*
 * Measures saving and restoring the processor's state when it holds the largest pattern the bar
 * limit allows, committed as both the live pattern and its source. Each benchmark builds its own
 * processor before timing starts. The restore benchmark saves once and restores that same blob on
 * every iteration, while the combined one saves and restores each time.
 */
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A note on every step of 8 bars, with a full 8-bar source: the largest state there is.
BasslineGen::Pattern fullEightBars(int32_t lowestPitch)
{
    BasslineGen::Pattern notes;
    // One note per step from 0 to kMaxBars * kStepsPerBar - 1; the pitch cycles through 24
    // semitones above lowestPitch and the third field rises by 0.005 per step from 0.3.
    for (int32_t step = 0; step < BasslineGen::kMaxBars * BasslineGen::kStepsPerBar; ++step)
        notes.push_back(
            {step, lowestPitch + step % 24, 0.3f + 0.005f * static_cast<float>(step), 0.75f, step % 5 == 0});
    BasslineGen::finalisePattern(notes, BasslineGen::kMaxBars);
    return notes;
}

std::unique_ptr<TolvaneAudioProcessor> processorWithFullPattern()
{
    auto processor = std::make_unique<TolvaneAudioProcessor>();
    TolvaneAudioProcessor::PatternMeta meta;
    meta.engine = BasslineGen::kStyleEngine;
    meta.seed = 0;
    meta.lastTemplate = 12;
    meta.sourceContext = {0, 1, 8, 2};
    // The live pattern starts at 36 and the source at 40, so the two are different patterns of the
    // same full size.
    processor->commitPattern(fullEightBars(36), fullEightBars(40), {2, 0, 8, 3}, meta);
    return processor;
}

void BM_SaveState(benchmark::State& state)
{
    auto processor = processorWithFullPattern();
    juce::MemoryBlock blob;
    for (auto _ : state)
    {
        processor->getStateInformation(blob);
        benchmark::DoNotOptimize(blob.getData());
    }
    // Read after the loop, so the counter records the size of the last save.
    state.counters["bytes"] = static_cast<double>(blob.getSize());
}

void BM_RestoreState(benchmark::State& state)
{
    auto processor = processorWithFullPattern();
    juce::MemoryBlock blob;
    processor->getStateInformation(blob);
    for (auto _ : state)
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

void BM_SaveAndRestoreState(benchmark::State& state)
{
    auto processor = processorWithFullPattern();
    juce::MemoryBlock blob;
    for (auto _ : state)
    {
        processor->getStateInformation(blob);
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }
}
} // namespace

BENCHMARK(BM_SaveState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAndRestoreState)->Unit(benchmark::kMicrosecond);
