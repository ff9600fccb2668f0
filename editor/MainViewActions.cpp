#include "PluginEditor.h"

#include <cmath>
#include <cstdint>
#include <random>

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{

// Per-tick steps of the animation phases, in single precision as the preview expects them.
constexpr float kClockStep = 1.0f / 30.0f;
constexpr float kFlashStep = 1.0f / 9.6f;
constexpr float kSweepStep = 1.0f / 15.6f;
constexpr float kPulseStep = 1.0f / 6.0f;
constexpr float kPulseEnd = 1.2f;

juce::String seedText(uint32_t seed)
{
    return seed == 0 ? juce::String() : juce::String(static_cast<juce::uint64>(seed));
}

// Uniform over 0..count-1 without modulo bias.
int drawIndex(std::mt19937& rng, uint32_t count)
{
    const uint64_t range = uint64_t{1} << 32;
    const uint64_t limit = range - range % count;
    uint64_t x = rng();
    while (x >= limit)
        x = rng();
    return static_cast<int>(x % count);
}

float drawReal(std::mt19937& rng, float lo, float hi)
{
    const float u = static_cast<float>(rng()) / 4294967296.0f;
    return lo + u * (hi - lo);
}

struct RandomizeRule
{
    const char* paramID;
    bool isChoice;
    int first;
    int count;
    float lo;
    float hi;
};

constexpr RandomizeRule kRandomizeRules[] = {
    {"key", true, 0, 12, 0.0f, 0.0f},         {"scale", true, 0, 9, 0.0f, 0.0f},
    {"genre", true, 0, 8, 0.0f, 0.0f},        {"bars", true, 0, 4, 0.0f, 0.0f},
    {"baseOctave", true, 1, 3, 0.0f, 0.0f},   {"density", false, 0, 0, 0.25f, 0.85f},
    {"swing", false, 0, 0, 0.0f, 0.45f},      {"velocityRange", false, 0, 0, 0.15f, 0.6f},
    {"noteLength", false, 0, 0, 0.2f, 0.8f},  {"octaveSpread", false, 0, 0, 0.05f, 0.65f},
    {"restProb", false, 0, 0, 0.02f, 0.3f},   {"slideProb", false, 0, 0, 0.0f, 0.35f},
    {"syncopation", false, 0, 0, 0.1f, 0.7f}, {"randomness", false, 0, 0, 0.05f, 0.95f},
};

} // namespace

void MainView::writeParameter(const juce::String& paramID, float value)
{
    if (auto* parameter = processor.apvts.getParameter(paramID))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void MainView::applyGenrePreset()
{
    const auto* raw = processor.apvts.getRawParameterValue("genre");
    const float value = raw != nullptr ? raw->load() : 0.0f;
    const long genre = std::isfinite(value) ? juce::jlimit(0L, 7L, std::lroundf(value)) : 0L;
    const auto preset = BasslineGen::genrePreset(static_cast<BasslineGen::Genre>(genre));

    const std::pair<const char*, float> controls[] = {
        {"density", preset.density},
        {"swing", preset.swing},
        {"velocityRange", preset.velocityRange},
        {"noteLength", preset.noteLength},
        {"octaveSpread", preset.octaveSpread},
        {"restProb", preset.restProb},
        {"slideProb", preset.slideProb},
        {"syncopation", preset.syncopation},
    };
    for (const auto& [paramID, presetValue] : controls)
        if (!processor.isParamLocked(paramID))
            writeParameter(paramID, presetValue);
}

void MainView::onBarsChanged()
{
    // JUCE 7 tells the combo's attachment about host automation before it updates the raw value, so the
    // raw value can still hold the previous choice here; the combo already shows the new one.
    const int choice = selectors[3].combo.getSelectedItemIndex();
    if (choice >= 0)
        showBarChips(barCountForChoice(static_cast<float>(choice)));
    else
        updateBarChips();
    repaint();
}

void MainView::onOctaveChanged()
{
    writeParameter("baseOctave", static_cast<float>(selectors[4].combo.getSelectedItemIndex() + 1));
}

void MainView::confirmSeedText()
{
    const juce::int64 typed = seedEditor.getText().getLargeIntValue();
    if (typed >= 1 && typed <= 4294967295LL)
    {
        processor.setSeed(static_cast<uint32_t>(typed));
        // A typed seed is meant to be kept.
        processor.setParamLocked("seed", true);
        if (seedLock != nullptr)
            seedLock->repaint();
        processor.generateNewPattern();
    }
    else
    {
        showCurrentSeed();
    }
    seedEditor.giveAwayKeyboardFocus();
}

void MainView::showCurrentSeed()
{
    seedEditor.setText(seedText(processor.currentSeed.load()), false);
}

void MainView::randomizeAll()
{
    std::random_device device("/dev/urandom");
    std::mt19937 rng(device());

    for (const auto& rule : kRandomizeRules)
    {
        // Drawn even for a locked parameter, so a lock does not shift the later draws.
        const float value =
            rule.isChoice ? static_cast<float>(rule.first + drawIndex(rng, static_cast<uint32_t>(rule.count)))
                          : drawReal(rng, rule.lo, rule.hi);
        if (!processor.isParamLocked(rule.paramID))
            writeParameter(rule.paramID, value);
    }
    processor.generateNewPattern();
}

void MainView::timerCallback()
{
    animClock += static_cast<double>(kClockStep);

    if (processor.patternDirty.exchange(false))
    {
        previewNotesStale = true;
        flashT = 0.0f;
        sweepT = 0.0f;
        pulseT = 0.0f;
        showCurrentSeed();
        updateBarChips();
        if (seedLock != nullptr)
            seedLock->repaint();
    }

    if (flashT < 1.0f)
        flashT += kFlashStep;
    if (sweepT < 1.0f)
        sweepT += kSweepStep;
    if (pulseT < kPulseEnd)
    {
        pulseT += kPulseStep;
        generateButton.pulse = pulseT;
        generateButton.repaint();
    }

    auto& octave = selectors[4].combo;
    const int rawOctave = static_cast<int>(processor.apvts.getRawParameterValue("baseOctave")->load());
    if (octave.getSelectedItemIndex() != rawOctave - 1)
        octave.setSelectedItemIndex(rawOctave <= 0 ? 0 : std::min(rawOctave - 1, 3),
                                    juce::dontSendNotification);

    const int bars = barCountFromParameter();
    const bool secondChipVisible = barChips[1]->isVisible();
    if (secondChipVisible == (bars == 1) ||
        (bars >= 2 && !barChips[static_cast<size_t>(bars - 1)]->isVisible()))
        updateBarChips();

    repaintMovingLayers();
}
