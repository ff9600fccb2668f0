#include "BudgetFraction.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "RawParameter.h"
#include "StateKeys.h"

#include <benchmark/benchmark.h>

#include <memory>

// Paint costs of the open editor, each reported as a fraction of the view's 33 ms tick. The editor is
// drawn into an image the size of the window, as the window's peer would draw it.
namespace
{
constexpr double kTickSeconds = 0.033;

struct OpenEditor
{
    explicit OpenEditor(double scale)
    {
        processor->apvts.state.setProperty(StateKeys::kEditorScale, scale, nullptr);
        setRawParameter(processor->apvts, Parameters::kBars.id, 2.0f); // four bars
        processor->setSeed(20250611u);
        processor->setParamLocked(StateKeys::kSeed, true);
        processor->barLocks[1].store(true);
        processor->generateNewPattern();
        editor = std::make_unique<TolvaneAudioProcessorEditor>(*processor);
        canvas = juce::Image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        // A hundred ticks: the pattern is picked up, its animations have ended and every ember is up.
        for (int tick = 0; tick < 100; ++tick)
            view().timerCallback();
    }

    TolvaneAudioProcessorEditor::MainView& view() { return editor->getMainView(); }

    // Runs one tick and paints what it asked to repaint, mapped from the view's scaled space to the window.
    void tick()
    {
        view().timerCallback();
        const auto area =
            editor->getLocalArea(&view(), view().tickRepaintArea.toFloat()).getSmallestIntegerContainer();
        if (area.isEmpty())
            return;
        juce::Graphics g(canvas);
        g.reduceClipRegion(area);
        editor->paintEntireComponent(g, true);
    }

    void paint(juce::Rectangle<int> area)
    {
        juce::Graphics g(canvas);
        g.reduceClipRegion(area);
        editor->paintEntireComponent(g, true);
    }

    std::unique_ptr<TolvaneAudioProcessor> processor = std::make_unique<TolvaneAudioProcessor>();
    std::unique_ptr<TolvaneAudioProcessorEditor> editor;
    juce::Image canvas;
};

void BM_FullRepaint(benchmark::State& state)
{
    OpenEditor open(static_cast<double>(state.range(0)) / 100.0);
    open.paint(open.editor->getLocalBounds());
    for (auto _ : state)
        open.paint(open.editor->getLocalBounds());
    reportBudgetFraction(state, kTickSeconds);
}
BENCHMARK(BM_FullRepaint)->Arg(100)->Arg(140)->Unit(benchmark::kMillisecond);

// A full repaint right after a bar lock was toggled, at every paint: the inputs of the view's kept picture
// never hold still, so it paints directly, as during a resize.
void BM_FullRepaintAfterLockToggle(benchmark::State& state)
{
    OpenEditor open(static_cast<double>(state.range(0)) / 100.0);
    for (auto _ : state)
    {
        open.processor->barLocks[0].store(!open.processor->barLocks[0].load());
        open.paint(open.editor->getLocalBounds());
    }
    reportBudgetFraction(state, kTickSeconds);
}
BENCHMARK(BM_FullRepaintAfterLockToggle)->Arg(100)->Arg(140)->Unit(benchmark::kMillisecond);

// One tick with nothing happening: the clock moves, the glow breathes and the embers rise.
void BM_IdleTick(benchmark::State& state)
{
    OpenEditor open(static_cast<double>(state.range(0)) / 100.0);
    for (auto _ : state)
        open.tick();
    reportBudgetFraction(state, kTickSeconds);
}
BENCHMARK(BM_IdleTick)->Arg(100)->Arg(140)->Unit(benchmark::kMillisecond);

// Ticks while a new pattern arrives: sweep and flash restart whenever the sweep has run out.
void BM_SweepTick(benchmark::State& state)
{
    OpenEditor open(static_cast<double>(state.range(0)) / 100.0);
    for (auto _ : state)
    {
        if (open.view().sweepT >= 1.0f)
        {
            open.view().sweepT = 0.0f;
            open.view().flashT = 0.0f;
        }
        open.tick();
    }
    reportBudgetFraction(state, kTickSeconds);
}
BENCHMARK(BM_SweepTick)->Arg(100)->Arg(140)->Unit(benchmark::kMillisecond);

} // namespace
