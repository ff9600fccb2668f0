#include "BudgetFraction.h"
#include "FakePlayHead.h"
#include "PluginProcessor.h"
#include "RawParameter.h"
#include "StateKeys.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Budgets: a generation should fit well inside one 60 Hz frame (16.7 ms) of the message thread; a block
// inside its own real-time duration at 48 kHz (64 samples: 1.33 ms, 512 samples: 10.7 ms).
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr double kBpm = 124.0;

// One processor across runs and repetitions, so each generation starts from the last one's pattern. JUCE
// deletes it as it shuts down, so the processor never outlives JUCE.
struct SharedProcessor : private juce::DeletedAtShutdown
{
    ~SharedProcessor() override { clearSingletonInstance(); }

    TolvaneAudioProcessor processor;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(SharedProcessor)
};
JUCE_IMPLEMENT_SINGLETON(SharedProcessor)

TolvaneAudioProcessor& sharedProcessor()
{
    return SharedProcessor::getInstance()->processor;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// Each repetition is one GENERATE with a fresh seed search: the statistics are over single calls.
void BM_GenerateNewPattern(benchmark::State& state)
{
    auto& processor = sharedProcessor();
    setRawParameter(processor.apvts, Parameters::kBars.id, static_cast<float>(state.range(0)));
    processor.setParamLocked(StateKeys::kSeed, false);
    for (auto _ : state)
        processor.generateNewPattern();
    reportBudgetFraction(state, 1.0 / 60.0); // one frame at 60 Hz
}

void BM_ProcessBlock(benchmark::State& state)
{
    auto& processor = sharedProcessor();
    BasslineGen::Pattern notes;
    for (int32_t step = 0; step < 128; ++step)
        notes.push_back({step, 36 + (step * 7) % 24, 0.8f, 0.9f, step % 5 == 0});
    BasslineGen::finalisePattern(notes, 8);
    TolvaneAudioProcessor::PatternContext context;
    context.bars = 8;
    processor.commitPattern(std::move(notes), {}, context, {});

    FakePlayHead playHead;
    playHead.bpm = kBpm;
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(kSampleRate, static_cast<int>(state.range(0)));
    const int numSamples = static_cast<int>(state.range(0));
    juce::AudioBuffer<float> audio(2, numSamples);
    juce::MidiBuffer midi;
    midi.ensureSize(64 * 1024);
    const double quartersPerBlock = numSamples / kSampleRate * kBpm / 60.0;
    for (auto _ : state)
    {
        midi.clear();
        processor.processBlock(audio, midi);
        benchmark::DoNotOptimize(midi.getNumEvents());
        playHead.ppq = *playHead.ppq + quartersPerBlock;
    }
    processor.setPlayHead(nullptr);
    reportBudgetFraction(state, numSamples / kSampleRate); // the block's own duration
}
} // namespace

BENCHMARK(BM_GenerateNewPattern)
    ->Arg(1) // "bars" choice index: 2 bars
    ->Arg(3) // 8 bars
    ->Iterations(1)
    ->Repetitions(400)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentile(v, 0.5); })
    ->ComputeStatistics("p90", [](const std::vector<double>& v) { return percentile(v, 0.9); })
    ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return percentile(v, 1.0); })
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ProcessBlock)->Arg(64)->Arg(512)->Unit(benchmark::kNanosecond);
