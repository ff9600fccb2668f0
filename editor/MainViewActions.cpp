/*
 * Handles what the user does and what the timer sees: genre presets, bars and octave changes, seed
 * entry, randomize-all and the periodic tick. Parameter writes go through writeParameter, which
 * turns a plain value into a normalised one and notifies the host. The preset and randomize paths
 * skip locked parameters. Each tick consumes processor.patternDirty to restart the flash, sweep
 * and pulse animations and to refresh the seed text and chips. It also keeps the unattached octave
 * combo and the chip visibility in step with the raw parameter values, then asks for the moving
 * layers to be repainted.
 */
#include "ParameterValues.h"
#include "PluginEditor.h"
#include "StateKeys.h"

#include <cmath>
#include <cstdint>
#include <random>

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{

// Per-tick steps of the animation phases, in single precision as the preview expects them.
constexpr float kClockStep = 1.0f / 30.0f;
// At 30 ticks a second the flash reaches 1 after 10 ticks (9 × 1/9.6 ≈ 0.94) and the sweep after
// 16 ticks. The pulse passes 1.2 after 8 ticks, since 7/6 ≈ 1.17.
constexpr float kFlashStep = 1.0f / 9.6f;
constexpr float kSweepStep = 1.0f / 15.6f;
constexpr float kPulseStep = 1.0f / 6.0f;
constexpr float kPulseEnd = 1.2f;

juce::String seedText(uint32_t seed)
{
    // A seed of zero shows an empty field.
    return seed == 0 ? juce::String() : juce::String(static_cast<juce::uint64>(seed));
}

// Uniform over 0..count-1 without modulo bias.
int drawIndex(std::mt19937& rng, uint32_t count)
{
    // Draws above the largest multiple of count are rejected. For count 3, 2^32 mod 3 is 1, so
    // only 4294967295 is drawn again. count must be at least 1.
    const uint64_t range = uint64_t{1} << 32;
    const uint64_t limit = range - range % count;
    uint64_t x = rng();
    while (x >= limit)
        x = rng();
    return static_cast<int>(x % count);
}

float drawReal(std::mt19937& rng, float lo, float hi)
{
    // Scales a 32-bit draw by 2^32 onto the unit interval, then maps it onto lo..hi.
    const float u = static_cast<float>(rng()) / 4294967296.0f;
    return lo + u * (hi - lo);
}

// Choice rules use first and count; range rules use lo and hi, and the unused fields are zero.
struct RandomizeRule
{
    const char* paramID;
    bool isChoice;
    int first;
    int count;
    float lo;
    float hi;
};

template <std::size_t N> constexpr RandomizeRule anyChoiceOf(const Parameters::Choice<N>& choice)
{
    return {choice.id, true, 0, static_cast<int>(N), 0.0f, 0.0f};
}

constexpr RandomizeRule between(const Parameters::Unit& unit, float lo, float hi)
{
    return {unit.id, false, 0, 0, lo, hi};
}

// In the order they are drawn; the octave stays within 1..3.
constexpr RandomizeRule kRandomizeRules[] = {
    anyChoiceOf(Parameters::kKey),
    anyChoiceOf(Parameters::kScale),
    anyChoiceOf(Parameters::kGenre),
    anyChoiceOf(Parameters::kBars),
    {Parameters::kBaseOctave.id, true, 1, 3, 0.0f, 0.0f},
    between(Parameters::kDensity, 0.25f, 0.85f),
    between(Parameters::kSwing, 0.0f, 0.45f),
    between(Parameters::kVelocityRange, 0.15f, 0.6f),
    between(Parameters::kNoteLength, 0.2f, 0.8f),
    between(Parameters::kOctaveSpread, 0.05f, 0.65f),
    between(Parameters::kRestProb, 0.02f, 0.3f),
    between(Parameters::kSlideProb, 0.0f, 0.35f),
    between(Parameters::kSyncopation, 0.1f, 0.7f),
    between(Parameters::kRandomness, 0.05f, 0.95f),
};

} // namespace

// An unknown ID finds no parameter and writes nothing. Callers pass plain values such as choice
// indices or octave numbers, which convertTo0to1 normalises.
void MainView::writeParameter(const juce::String& paramID, float value)
{
    if (auto* parameter = processor.apvts.getParameter(paramID))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void MainView::applyGenrePreset()
{
    // The preset sets only the eight shaping controls; randomness is left as it is.
    const int32_t genre = choiceIndex(processor.apvts, Parameters::kGenre);
    const auto preset = BasslineGen::genrePreset(static_cast<BasslineGen::Genre>(genre));

    using namespace Parameters;
    const std::pair<const char*, float> controls[] = {
        {kDensity.id, preset.density},
        {kSwing.id, preset.swing},
        {kVelocityRange.id, preset.velocityRange},
        {kNoteLength.id, preset.noteLength},
        {kOctaveSpread.id, preset.octaveSpread},
        {kRestProb.id, preset.restProb},
        {kSlideProb.id, preset.slideProb},
        {kSyncopation.id, preset.syncopation},
    };
    for (const auto& [paramID, presetValue] : controls)
        if (!processor.isParamLocked(paramID))
            writeParameter(paramID, presetValue);
}

void MainView::onBarsChanged()
{
    // JUCE 7 tells the combo's attachment about host automation before it updates the raw value, so the
    // raw value can still hold the previous choice here; the combo already shows the new one.
    const int choice = selectors[kBarsSelector].combo.getSelectedItemIndex();
    // An index of -1 (nothing selected) falls back to the raw parameter value.
    if (choice >= 0)
        showBarChips(barCountForChoice(static_cast<float>(choice)));
    else
        updateBarChips();
    repaint();
}

void MainView::onOctaveChanged()
{
    // Item index 0..3 is written as raw octave 1..4.
    writeParameter(Parameters::kBaseOctave.id,
                   static_cast<float>(selectors[kOctaveSelector].combo.getSelectedItemIndex() + 1));
}

void MainView::confirmSeedText()
{
    const juce::int64 typed = seedEditor.getText().getLargeIntValue();
    // Accepts 1..4294967295. Zero, negative numbers and anything above the uint32 range only
    // restore the shown seed.
    if (typed >= 1 && typed <= 4294967295LL)
    {
        // The seed is set and locked before generating, so the new pattern uses it and later
        // randomizing keeps it.
        processor.setSeed(static_cast<uint32_t>(typed));
        // A typed seed is meant to be kept.
        processor.setParamLocked(StateKeys::kSeed, true);
        if (seedLock != nullptr)
            seedLock->repaint();
        processor.generateNewPattern();
    }
    else
    {
        showCurrentSeed();
    }
    // Focus is given away in both cases. onFocusLost then shows the processor's seed again, which
    // after setSeed is the typed one.
    seedEditor.giveAwayKeyboardFocus();
}

void MainView::showCurrentSeed()
{
    seedEditor.setText(seedText(processor.currentSeed.load()), false);
}

void MainView::randomizeAll()
{
    std::random_device device("/dev/urandom");
    // One fresh generator per click, seeded from a single 32-bit draw.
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
    // The pattern is generated only after every unlocked parameter has been written.
    processor.generateNewPattern();
}

void MainView::timerCallback()
{
    animClock += static_cast<double>(kClockStep);

    // exchange(false) reads and clears the flag in one step, so each committed pattern is handled
    // exactly once.
    if (processor.patternDirty.exchange(false))
    {
        // Marks the copy stale, so the next paint copies the pattern from the processor.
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

    auto& octave = selectors[kOctaveSelector].combo;
    // For example, a raw value of 3 means item 2. The combo is changed only when it differs, and
    // values outside the range are clamped as in octaveItemIndex.
    const int rawOctave =
        static_cast<int>(processor.apvts.getRawParameterValue(Parameters::kBaseOctave.id)->load());
    if (octave.getSelectedItemIndex() != rawOctave - 1)
        octave.setSelectedItemIndex(rawOctave <= 0 ? 0 : std::min(rawOctave - 1, 3),
                                    juce::dontSendNotification);

    // Chips are refreshed when the second chip's visibility disagrees with the bar count, or when
    // the last needed chip is hidden. Automation from 2 to 4 bars, for example, finds chip 3
    // hidden.
    const int bars = barCountFromParameter();
    const bool secondChipVisible = barChips[1]->isVisible();
    if (secondChipVisible == (bars == 1) ||
        (bars >= 2 && !barChips[static_cast<size_t>(bars - 1)]->isVisible()))
        updateBarChips();

    repaintMovingLayers();
}
