#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "RawParameter.h"
#include "StateKeys.h"

#include <array>
#include <vector>

// Editor states whose pictures are kept as reference images. Every state fixes the pattern (a locked
// seed), the bar locks and the animation phases, so the picture never depends on the clock or on luck.
// The states are reached one after another in one editor, so the later ones also show that whatever the
// editor keeps from an earlier picture is refreshed.
struct SnapshotState
{
    const char* name;
    int barsChoice; // 0..3: 1, 2, 4 or 8 bars; -1 leaves the processor without a pattern
    std::vector<int> lockedBars;
    double animClock;
    float flashT;
    float sweepT;
    bool hover; // GENERATE, the first bar chip and the drag-out strip under the mouse
};

inline const std::vector<SnapshotState>& snapshotStates()
{
    static const std::vector<SnapshotState> states = {
        {"empty", -1, {}, 2.5, 2.0f, 2.0f, false},
        {"bars1", 0, {}, 2.5, 2.0f, 2.0f, false},
        {"bars2", 1, {}, 3.1, 2.0f, 2.0f, false},
        {"bars4-locked", 2, {1}, 3.4, 2.0f, 2.0f, false},
        {"bars8-locked", 3, {0, 3, 7}, 4.0, 2.0f, 2.0f, false},
        {"bars4-arriving", 2, {2}, 5.0, 0.3125f, 0.19230771f, false},
        {"bars8-hover", 3, {5}, 6.2, 2.0f, 0.75f, true},
    };
    return states;
}

// The scales at which every state is compared; the window's width is 1140 times the scale.
inline constexpr std::array<double, 3> kSnapshotScales = {0.5, 1.0, 1.4};

// Brings processor and open editor into the state; the view's timer is driven by hand.
inline void applySnapshotState(TolvaneAudioProcessor& processor, TolvaneAudioProcessorEditor& editor,
                               const SnapshotState& state)
{
    auto& view = editor.getMainView();
    for (int b = 0; b < BasslineGen::kMaxBars; ++b)
        processor.barLocks[static_cast<size_t>(b)].store(false);

    if (state.barsChoice >= 0)
    {
        setRawParameter(processor.apvts, Parameters::kBars.id, static_cast<float>(state.barsChoice));
        processor.setSeed(20250611u + static_cast<uint32_t>(state.barsChoice));
        processor.setParamLocked(StateKeys::kSeed, true);
        processor.generateNewPattern();
    }
    for (const int b : state.lockedBars)
        processor.barLocks[static_cast<size_t>(b)].store(true);

    // One tick picks the pattern up; the phases are then set to the state's own values.
    view.timerCallback();
    view.animClock = state.animClock;
    view.flashT = state.flashT;
    view.sweepT = state.sweepT;

    const auto buttonState = state.hover ? juce::Button::buttonOver : juce::Button::buttonNormal;
    view.generateButton.setState(buttonState);
    view.barChips[0]->setState(buttonState);
    view.dragStrip.hover = state.hover;
    view.repaint();
}

inline juce::String snapshotFileName(const SnapshotState& state, double scale)
{
    return juce::String(state.name) + "@" + juce::String(juce::roundToInt(scale * 100.0)) + ".png";
}
