#pragma once

#include "PluginProcessor.h"
#include "TolvaneLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The plug-in window: one main view laid out at a fixed base size and scaled to the window.
class TolvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
  public:
    static constexpr int kBaseWidth = 1140;
    static constexpr int kBaseHeight = 772;

    explicit TolvaneAudioProcessorEditor(TolvaneAudioProcessor& owner);
    ~TolvaneAudioProcessorEditor() override = default;

    void paint(juce::Graphics& g) override;
    void resized() override;

    class MainView : public juce::Component, public juce::DragAndDropContainer, private juce::Timer
    {
      public:
        // A lock toggle drawn as a diamond; the state lives wherever the two functions say.
        class DiamondLock : public juce::Button
        {
          public:
            DiamondLock(std::function<bool()> isLockedFn, std::function<void(bool)> setLockedFn,
                        bool withLabel, juce::Colour colour);
            void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

            std::function<bool()> isLocked;
            std::function<void(bool)> setLocked;
            bool showLabel;
            juce::Colour lockedColour;
        };

        // One rotary control bound to a parameter, with its percentage, caption and lock.
        class PelmKnob : public juce::Component
        {
          public:
            PelmKnob(TolvaneAudioProcessor& processor, const juce::String& caption,
                     const juce::String& paramID, juce::Colour colour);
            void paint(juce::Graphics& g) override;
            void resized() override;

            juce::Slider slider;
            juce::String label;
            std::unique_ptr<DiamondLock> lock;
            std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
        };

        // The large amber GENERATE button; pulse below 1 lifts it after a new pattern.
        class GenerateButton : public juce::Button
        {
          public:
            GenerateButton();
            void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

            float pulse = 2.0f;
        };

        // An outlined text button.
        class GhostButton : public juce::Button
        {
          public:
            explicit GhostButton(const juce::String& caption);
            void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

            juce::String text;
        };

        // Shows and toggles the processor's lock of one bar.
        class BarChip : public juce::Button
        {
          public:
            BarChip(TolvaneAudioProcessor& processor, int index);
            void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

            TolvaneAudioProcessor& processor;
            int index;

          private:
            bool isBarLocked() const;
        };

        // A combo that opens its own popup, steps with the arrow keys and tells a user's pick apart from
        // changes made by the host or by code.
        class UserCombo : public juce::ComboBox
        {
          public:
            UserCombo() = default;
            bool keyPressed(const juce::KeyPress& key) override;
            void showPopup() override;

            std::function<void()> onUserChange;

          private:
            void selectByUser(int itemID);
        };

        // The strip that writes the pattern as a MIDI file and hands it to the host by drag and drop.
        class DragStrip : public juce::Component
        {
          public:
            explicit DragStrip(MainView* ownerView);
            ~DragStrip() override = default;
            void mouseEnter(const juce::MouseEvent& e) override;
            void mouseExit(const juce::MouseEvent& e) override;
            void mouseDown(const juce::MouseEvent& e) override;
            void mouseDrag(const juce::MouseEvent& e) override;
            void mouseUp(const juce::MouseEvent& e) override;
            void paint(juce::Graphics& g) override;

            juce::String message;
            MainView* owner;
            bool hover = false;
            bool dragStarted = false;
        };

        // The selector row, left to right.
        enum SelectorIndex : size_t
        {
            kKeySelector,
            kScaleSelector,
            kGenreSelector,
            kBarsSelector,
            kOctaveSelector,
            kNumSelectors
        };

        struct Selector
        {
            juce::String label;
            int width = 0;
            UserCombo combo;
            std::unique_ptr<DiamondLock> lock;
            juce::Rectangle<int> labelBounds;
        };

        explicit MainView(TolvaneAudioProcessor& processor);
        ~MainView() override;

        void paint(juce::Graphics& g) override;
        void resized() override;
        void timerCallback() override;

        void updateBarChips();
        // A labelled amber lock over the processor's lock property of paramID; every caller wants that
        // variant, so the flag is not consulted.
        std::unique_ptr<DiamondLock> makeParamLock(const juce::String& paramID, bool labelled);

        TolvaneAudioProcessor& processor;
        TolvaneLookAndFeel lnf;
        juce::TextEditor seedEditor;
        std::unique_ptr<DiamondLock> seedLock;
        GhostButton randomizeButton;
        GenerateButton generateButton;
        std::array<Selector, kNumSelectors> selectors;
        std::array<std::unique_ptr<BarChip>, BasslineGen::kMaxBars> barChips;
        std::array<std::unique_ptr<PelmKnob>, 9> knobs;
        DragStrip dragStrip;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> keyAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> scaleAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> genreAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> barsAttachment;
        juce::Rectangle<int> headerArea, seedArea, dividerArea, selectorRow, legendArea, previewHeaderArea,
            previewArea, chipRow, knobRow, knobDivider, footerArea;
        double animClock = 0.0;
        float flashT = 2.0f;
        float sweepT = 2.0f;
        float pulseT = 2.0f;
        // What the last tick asked to repaint, in the view's coordinates.
        juce::Rectangle<int> tickRepaintArea;

      private:
        void buildSelectors();
        void buildSeedField();
        void buildKnobs();

        void applyGenrePreset();
        void onBarsChanged();
        void onOctaveChanged();
        void confirmSeedText();
        void showCurrentSeed();
        void randomizeAll();
        void writeParameter(const juce::String& paramID, float value);
        static int barCountForChoice(float choice);
        int barCountFromParameter() const;
        void showBarChips(int bars);

        void paintHeader(juce::Graphics& g);
        void paintDivider(juce::Graphics& g);
        void paintSelectorCaptions(juce::Graphics& g);
        void paintFooter(juce::Graphics& g);
        void paintSeedCaptions(juce::Graphics& g);
        void paintPreview(juce::Graphics& g, int bars, bool animated);
        void paintPreviewHeading(juce::Graphics& g, int bars);
        void paintPreviewPanel(juce::Graphics& g, int bars, bool animated);
        void paintGlow(juce::Graphics& g);
        void paintNotes(juce::Graphics& g, const BasslineGen::Pattern& notes, int steps);
        void paintLockedBars(juce::Graphics& g, int bars);
        void paintEmbers(juce::Graphics& g);
        void paintSweep(juce::Graphics& g);
        void paintFlash(juce::Graphics& g);
        const juce::Path& previewEdgeStroke(juce::Graphics& g);

        // Everything the view draws except the preview's animations, at the window's pixel scale.
        struct RestPictureKey
        {
            float scale = 0.0f;
            int width = 0;
            int height = 0;
            int bars = 0;
            uint32_t barLockMask = 0;
            uint32_t patternGeneration = 0;
            bool operator==(const RestPictureKey& other) const;
        };
        // What the picture at rest would be drawn from now.
        RestPictureKey restPictureKeyAt(float scale, int bars) const;
        // The glow's two alpha bytes: the glow looks the same as long as they do.
        struct GlowLevels
        {
            juce::uint8 centre = 0;
            juce::uint8 ring = 0;
            bool operator==(const GlowLevels& other) const;
        };
        struct EmberSpot
        {
            juce::Point<float> centre;
            float size;
            float envelope;
            juce::uint32 colour;
        };

        juce::ColourGradient backgroundGradient() const;
        void paintAtRest(juce::Graphics& g, int bars);
        void renderRestPicture(float scale, int bars);
        void paintMovingLayers(juce::Graphics& g, int bars);
        float pixelScale(juce::Graphics& g) const;
        void refreshPreviewNotes();
        std::vector<juce::Rectangle<int>> animatedRegions(bool withGlow) const;
        void repaintMovingLayers();
        GlowLevels glowLevels() const;
        juce::Rectangle<int> glowBounds() const;
        std::vector<EmberSpot> emberSpots() const;
        float sweepBandX() const;

        // The pattern as last copied for painting; stale once the timer has seen a new commit.
        BasslineGen::Pattern previewNotes;
        bool previewNotesStale = true;
        uint32_t patternGeneration = 0;
        juce::Image restPicture;
        RestPictureKey restPictureKey;
        RestPictureKey lastPaintedKey;
        juce::Path edgeStroke;
        float edgeStrokePixelScale = 0.0f;
        juce::Rectangle<int> edgeStrokeArea;
        std::vector<juce::Rectangle<int>> lastAnimatedRegions;
        GlowLevels paintedGlowLevels;
    };

    MainView& getMainView() { return mainView; }

  private:
    TolvaneAudioProcessor& processorRef;
    MainView mainView;
    bool constructed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TolvaneAudioProcessorEditor)
};
