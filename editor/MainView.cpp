/*
 * Builds the main editor view from five selector columns, a seed field, the randomize and generate
 * buttons, the bar chips, a row of knobs and a drag strip, and lays them out in fixed-height
 * horizontal bands. The key, scale, genre and bars combos are bound to parameters through
 * ComboBoxAttachments. The octave combo has no attachment: its items map to raw values 1..4, so it
 * is read and written by hand. resized() fills the shared rectangles (headerArea, previewArea,
 * chipRow and the rest) that painting and showBarChips read later. The constructor ends by
 * starting a 33 ms timer that drives the animations and the syncing.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "ParameterValues.h"
#include "Pelm.h"
#include "StateKeys.h"

#include <cmath>

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{
using namespace Palette;

// One selector column: its caption, the parameter it edits, its fixed width in pixels and the
// combo's item strings. buildSelectors pairs entry k with selectors[k], so the table order must
// agree with the kKeySelector..kOctaveSelector indices used for the attachments.
struct SelectorSpec
{
    const char* label;
    const char* paramID;
    int width;
    juce::StringArray items;
};

// A function-local static table, built on the first call. k is not checked, so it must stay below
// the table's five entries.
const SelectorSpec& selectorSpec(size_t k)
{
    using namespace Parameters;
    // The octave entry spells out its own four items; octaveItemIndex and onOctaveChanged map them
    // to raw values 1..4.
    static const SelectorSpec specs[] = {
        {"KEY", kKey.id, 74, itemsOf(kKey)},
        {"SCALE", kScale.id, 150, itemsOf(kScale)},
        {"GENRE", kGenre.id, 178, itemsOf(kGenre)},
        {"BARS", kBars.id, 92, itemsOf(kBars)},
        {"OCTAVE", kBaseOctave.id, 96, {"Oct 1", "Oct 2", "Oct 3", "Oct 4"}},
    };
    return specs[k];
}

// The colour is a packed ARGB word from the palette, turned into a juce::Colour when the knob is
// built.
struct KnobSpec
{
    const char* caption;
    const char* paramID;
    juce::uint32 colour;
};

// buildKnobs pairs kKnobs[k] with knobs[k]. resized() treats the last knob as the randomness knob
// and places it after a divider, so RANDOMNESS must stay last.
constexpr KnobSpec kKnobs[] = {
    {"FILL", Parameters::kDensity.id, kPurple},           {"GROOVE", Parameters::kSwing.id, kPurple},
    {"DYNAMICS", Parameters::kVelocityRange.id, kPurple}, {"BOUNCE", Parameters::kNoteLength.id, kPurple},
    {"RANGE", Parameters::kOctaveSpread.id, kPurple},     {"SPACE", Parameters::kRestProb.id, kPurple},
    {"GLIDE", Parameters::kSlideProb.id, kPurple},        {"FUNK", Parameters::kSyncopation.id, kPurple},
    {"RANDOMNESS", Parameters::kRandomness.id, kAmber},
};

// The octave item for a raw "baseOctave" value: Oct 1 at or below 1, Oct 4 at or above 4.
int octaveItemIndex(float raw)
{
    // Truncates toward zero. For example, 2.7 becomes 2 and gives index 1 (Oct 2), 0.5 becomes 0
    // and gives index 0, and 6 is limited to 4 and gives index 3.
    const int octave = static_cast<int>(raw);
    return octave <= 0 ? 0 : std::min(octave, 4) - 1;
}

} // namespace

MainView::MainView(TolvaneAudioProcessor& p)
    : processor(p), randomizeButton(juce::String::fromUTF8("↺ RANDOMIZE ALL")), dragStrip(this)
{
    // The scheme is set on lnf before it is installed. Children use the parent's look-and-feel
    // unless they have their own, and the destructor detaches lnf before the member is destroyed.
    TolvaneLookAndFeel::applyColourScheme(lnf);
    setLookAndFeel(&lnf);
    // The background gradient covers every pixel, so nothing behind the view needs painting.
    setOpaque(true);

    buildSelectors();
    buildSeedField();

    randomizeButton.onClick = [this] { randomizeAll(); };
    addAndMakeVisible(randomizeButton);
    generateButton.onClick = [this] { processor.generateNewPattern(); };
    addAndMakeVisible(generateButton);

    // Every chip slot is created but kept hidden; showBarChips later makes only the ones the bar
    // count needs visible.
    for (size_t i = 0; i < barChips.size(); ++i)
    {
        barChips[i] = std::make_unique<BarChip>(processor, static_cast<int>(i));
        addChildComponent(*barChips[i]);
    }

    buildKnobs();
    addAndMakeVisible(dragStrip);
    // chipRow is still empty at this point, so this call sets only visibility; the chip bounds
    // arrive with the first resized().
    updateBarChips();
    // 33 ms gives about 30 ticks a second, which matches the 1/30 clock step added on each
    // timerCallback.
    startTimer(33);
}

MainView::~MainView()
{
    // The timer is stopped first so no tick runs during teardown.
    stopTimer();
    setLookAndFeel(nullptr);
}

void MainView::buildSelectors()
{
    for (size_t k = 0; k < selectors.size(); ++k)
    {
        const auto& spec = selectorSpec(k);
        auto& selector = selectors[k];
        selector.label = spec.label;
        selector.width = spec.width;
        // Item IDs start at 1 because JUCE reserves ID 0 for "nothing selected".
        selector.combo.addItemList(spec.items, 1);
        addAndMakeVisible(selector.combo);
        selector.lock = makeParamLock(spec.paramID, true);
        addAndMakeVisible(*selector.lock);
    }

    using Attachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    // Each attachment pushes the parameter's current choice into its combo and sends the user's
    // picks back to the parameter.
    keyAttachment =
        std::make_unique<Attachment>(processor.apvts, Parameters::kKey.id, selectors[kKeySelector].combo);
    scaleAttachment =
        std::make_unique<Attachment>(processor.apvts, Parameters::kScale.id, selectors[kScaleSelector].combo);
    genreAttachment =
        std::make_unique<Attachment>(processor.apvts, Parameters::kGenre.id, selectors[kGenreSelector].combo);
    barsAttachment =
        std::make_unique<Attachment>(processor.apvts, Parameters::kBars.id, selectors[kBarsSelector].combo);

    // User picks only: host automation of the genre must not rewrite the knobs.
    selectors[kGenreSelector].combo.onUserChange = [this] { applyGenrePreset(); };
    // Uses onChange rather than onUserChange, so host changes of the bar count also refresh the
    // chips.
    selectors[kBarsSelector].combo.onChange = [this] { onBarsChanged(); };

    // The octave combo is seeded from the raw value without notification, so start-up never writes
    // the parameter back; timerCallback keeps it in step afterwards.
    auto& octave = selectors[kOctaveSelector].combo;
    octave.setSelectedItemIndex(
        octaveItemIndex(processor.apvts.getRawParameterValue(Parameters::kBaseOctave.id)->load()),
        juce::dontSendNotification);
    octave.onChange = [this] { onOctaveChanged(); };
}

void MainView::buildSeedField()
{
    seedEditor.setFont(Pelm::mono(13.0f, 600).withExtraKerningFactor(0.06f));
    seedEditor.setJustification(juce::Justification::centredLeft);
    seedEditor.setIndents(10, 0);
    // Ten digits are enough to hold 4294967295, the largest seed. confirmSeedText still rejects
    // larger ten-digit numbers such as 9999999999.
    seedEditor.setInputRestrictions(10, "0123456789");
    seedEditor.setSelectAllWhenFocused(true);
    // Return commits the typed seed. Losing focus without Return throws away the typing and shows
    // the processor's seed again.
    seedEditor.onReturnKey = [this] { confirmSeedText(); };
    seedEditor.onFocusLost = [this] { showCurrentSeed(); };
    addAndMakeVisible(seedEditor);

    // The seed lock goes through the same isParamLocked/setParamLocked path as the parameters,
    // keyed by StateKeys::kSeed.
    seedLock = makeParamLock(StateKeys::kSeed, true);
    addAndMakeVisible(*seedLock);
    showCurrentSeed();
}

void MainView::buildKnobs()
{
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        knobs[k] = std::make_unique<PelmKnob>(processor, kKnobs[k].caption, kKnobs[k].paramID,
                                              juce::Colour(kKnobs[k].colour));
        addAndMakeVisible(*knobs[k]);
    }
}

// The diamond keeps no lock flag of its own: it reads and writes the processor's lock state
// through the two lambdas. paramID is captured by value and the processor by reference.
std::unique_ptr<MainView::DiamondLock> MainView::makeParamLock(const juce::String& paramID, bool)
{
    auto& owner = processor;
    return std::make_unique<DiamondLock>([&owner, paramID] { return owner.isParamLocked(paramID); },
                                         [&owner, paramID](bool locked)
                                         { owner.setParamLocked(paramID, locked); },
                                         true, juce::Colour(kAmber));
}

// Rounds the choice to the nearest index and clamps it into 0..lastIndex; a NaN or infinite choice
// falls back to the default index. For example, 2.6 gives index 3, -1 gives 0, and 99 gives
// lastIndex.
int MainView::barCountForChoice(float choice)
{
    const long index =
        std::isfinite(choice)
            ? juce::jlimit(0L, static_cast<long>(Parameters::kBars.lastIndex()), std::lroundf(choice))
            : static_cast<long>(Parameters::kBars.defaultIndex);
    return BasslineGen::kBarCounts[static_cast<size_t>(index)];
}

int MainView::barCountFromParameter() const
{
    // If the raw value cannot be found, the default choice stands in for it.
    const auto* raw = processor.apvts.getRawParameterValue(Parameters::kBars.id);
    return barCountForChoice(raw != nullptr ? raw->load()
                                            : static_cast<float>(Parameters::kBars.defaultIndex));
}

void MainView::updateBarChips()
{
    showBarChips(barCountFromParameter());
}

// Chips appear only for two or more bars; a one-bar pattern shows none.
void MainView::showBarChips(int bars)
{
    for (int i = 0; i < static_cast<int>(barChips.size()); ++i)
        barChips[static_cast<size_t>(i)]->setVisible(bars >= 2 && i < bars);

    // Before the first resized() the row is empty, so only visibility is set here and the bounds
    // wait for the next layout.
    if (chipRow.getWidth() <= 0 || chipRow.getHeight() <= 0 || bars < 2)
        return;

    // The gaps between chips are 8 px. For example, a 400 px row with 4 bars gives (400 - 24) / 4
    // = 94 px per chip, placed at offsets 0, 102, 204 and 306. Any remainder from the integer
    // division is left empty on the right.
    const int chipWidth = (chipRow.getWidth() - 8 * (bars - 1)) / bars;
    for (int i = 0; i < bars; ++i)
        barChips[static_cast<size_t>(i)]->setBounds(chipRow.getX() + i * (chipWidth + 8), chipRow.getY(),
                                                    chipWidth, chipRow.getHeight());
}

void MainView::resized()
{
    // Each band holds a reference to the member rectangle it fills.
    struct Band
    {
        int gapAbove;
        int height;
        juce::Rectangle<int>& bounds;
    };
    juce::Rectangle<int> dragStripArea;
    // Top to bottom.
    const Band bands[] = {{22, 74, headerArea},        {16, 1, dividerArea},    {14, 50, selectorRow},
                          {18, 14, previewHeaderArea}, {6, 250, previewArea},   {8, 30, chipRow},
                          {20, 100, knobRow},          {20, 45, dragStripArea}, {54, 12, footerArea}};
    // The side margins are 30 px. The gaps add up to 178 px and the heights to 576 px, so the full
    // stack needs 754 px; in a shorter view the last bands come out shortened or empty.
    auto area = getLocalBounds().withTrimmedLeft(30).withTrimmedRight(30);
    for (const auto& band : bands)
    {
        area.removeFromTop(band.gapAbove);
        band.bounds = area.removeFromTop(band.height);
    }
    // The chips are placed again here because chipRow has just changed.
    updateBarChips();
    dragStrip.setBounds(dragStripArea);

    // The header is cut from the right: generate (230 px), a 6 px gap, randomize (150 px, centred
    // at 42 px tall), a 16 px gap, then the 128 px seed column centred at 59 px tall.
    auto header = headerArea;
    generateButton.setBounds(header.removeFromRight(230));
    header.removeFromRight(6);
    randomizeButton.setBounds(header.removeFromRight(150).withSizeKeepingCentre(150, 42));
    header.removeFromRight(16);
    seedArea = header.removeFromRight(128).withSizeKeepingCentre(128, 59);
    if (seedLock != nullptr)
        seedLock->setBounds(seedArea.getX() + 58, seedArea.getY(), 70, 12);
    // The editor starts 15 px down, below the 12 px caption. It ends at 45 px, which leaves the
    // bottom 14 px for the hint.
    seedEditor.setBounds(seedArea.getX(), seedArea.getY() + 15, 128, 30);

    auto row = selectorRow;
    // The caption, gap and combo heights shrink to fit the row. The 50 px row gives exactly 12 + 5
    // + 33.
    const int captionHeight = std::min(12, row.getHeight());
    const int comboGap = std::min(5, row.getHeight() - captionHeight);
    const int comboHeight = std::min(33, row.getHeight() - captionHeight - comboGap);
    for (auto& selector : selectors)
    {
        const auto column = row.removeFromLeft(selector.width);
        selector.labelBounds = column.withHeight(captionHeight);
        if (selector.lock != nullptr)
            selector.lock->setBounds(
                selector.labelBounds.withTrimmedLeft(column.getWidth() - std::min(column.getWidth(), 70)));
        selector.combo.setBounds(column.getX(), column.getY() + captionHeight + comboGap, column.getWidth(),
                                 comboHeight);
        row.removeFromLeft(14);
    }
    // The legend takes whatever remains to the right of the last column, 9 px shorter than the
    // row; paintSelectorCaptions aligns it bottom-right.
    legendArea = row.withHeight(std::max(0, selectorRow.getHeight() - 9));

    // The shaping knobs in a row, then a divider and the randomness knob, which is last.
    const size_t randomness = knobs.size() - 1;
    auto knobCuts = knobRow;
    for (size_t k = 0; k < randomness; ++k)
    {
        knobs[k]->setBounds(knobCuts.removeFromLeft(80));
        // The shaping knobs are spaced 22 px apart, with 26 px after the last one. Eight knobs
        // take 640 + 154 + 26 px before the 1 px divider.
        knobCuts.removeFromLeft(k + 1 < randomness ? 22 : 26);
    }
    knobDivider = knobCuts.removeFromLeft(1);
    knobCuts.removeFromLeft(26);
    knobs[randomness]->setBounds(knobCuts.removeFromLeft(86));
}
