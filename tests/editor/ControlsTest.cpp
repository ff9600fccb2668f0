/*
 * Exercises the editor's controls by calling their handlers directly, with no real window or
 * mouse. Lock buttons flip per-parameter lock flags on the processor. Knobs follow their
 * parameters and write back to them. The drag strip tries one MIDI export per press, and the
 * GENERATE button draws its body lower while its pulse runs. Every step runs synchronously, so
 * each expectation sees the result of the call just before it.
 */
#include "EditorFixture.h"

#include <cstdlib>

TEST_F(EditorTest, LockClicksToggleTheProcessorsLockProperty)
{
    openEditor();
    auto& knobLock = *view().knobs[0]->lock;
    auto& seedLock = *view().seedLock;
    // The knob lock draws no caption, while the seed lock draws one.
    EXPECT_FALSE(knobLock.showLabel);
    EXPECT_TRUE(seedLock.showLabel);

    // Each click toggles: the first click locks density and the click further down unlocks it
    // again.
    knobLock.onClick();
    EXPECT_TRUE(processor->isParamLocked("density"));
    seedLock.onClick();
    EXPECT_TRUE(processor->isParamLocked("seed"));
    knobLock.onClick();
    EXPECT_FALSE(processor->isParamLocked("density"));
    // Unlocking leaves the lock_density property on the state tree; only its value reports
    // unlocked.
    EXPECT_TRUE(processor->apvts.state.hasProperty("lock_density"));

    // A lock reads the property each time: a change from outside shows without the lock knowing.
    processor->setParamLocked("key", true);
    // Selector 0 is bound to the "key" lock.
    EXPECT_TRUE(view().selectors[0].lock->isLocked());
}

TEST_F(EditorTest, KnobsAreBoundToTheirParametersAndResetToDefaults)
{
    openEditor();
    // Knob indices paired with the parameter IDs they are attached to.
    const std::pair<size_t, const char*> bindings[] = {
        {0, "density"}, {1, "swing"}, {7, "syncopation"}, {8, "randomness"}};
    for (const auto& [k, id] : bindings)
    {
        auto& knob = *view().knobs[k];
        auto* parameter = processor->apvts.getParameter(id);
        // The double-click reset target is the parameter's default, mapped from its 0..1 form into
        // the slider's range.
        EXPECT_DOUBLE_EQ(knob.slider.getDoubleClickReturnValue(),
                         static_cast<double>(parameter->convertFrom0to1(parameter->getDefaultValue())))
            << id;
        setParameter(id, 0.29f);
        EXPECT_NEAR(knob.slider.getValue(), 0.29, 1e-6) << id;
        // sendNotificationSync makes the attachment write the parameter before raw() reads it
        // back.
        knob.slider.setValue(0.8, juce::sendNotificationSync);
        EXPECT_NEAR(raw(id), 0.8f, 1e-6f) << id;
    }
    // The randomness knob, index 8, has its own fill colour.
    EXPECT_EQ(view().knobs[8]->slider.findColour(juce::Slider::rotarySliderFillColourId),
              juce::Colour(0xffe9b94d));
}

TEST_F(EditorTest, KnobForUnknownParameterKeepsItsLock)
{
    // The parameter ID is not in the apvts, so no attachment is made and double-click reset stays
    // off. The lock still works on the ID.
    TolvaneAudioProcessorEditor::MainView::PelmKnob knob(*processor, "ghost", "noSuchParameter",
                                                         juce::Colour(0xff8b4ec4));
    EXPECT_EQ(knob.attachment, nullptr);
    EXPECT_FALSE(knob.slider.isDoubleClickReturnEnabled());
    knob.lock->onClick();
    EXPECT_TRUE(processor->isParamLocked("noSuchParameter"));
}

namespace
{

// Builds a left-button drag whose press point is from and whose current position is to, so a
// handler measures the distance between the two. The target is both the event component and the
// originator. The final true marks the mouse as dragged since the press.
juce::MouseEvent dragEvent(juce::Component& target, juce::Point<float> from, juce::Point<float> to)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            to,
            juce::ModifierKeys::leftButtonModifier,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            &target,
            &target,
            now,
            from,
            now,
            1,
            true};
}

// Points the user's music folder at a path that cannot be created, so every export fails.
struct UnwritableHome
{
    UnwritableHome() : saved(std::getenv("HOME")) { setenv("HOME", "/proc/tolvane-no-home", 1); }
    ~UnwritableHome()
    {
        // HOME is restored only when it held a non-empty value at construction.
        if (saved.isNotEmpty())
            setenv("HOME", saved.toRawUTF8(), 1);
    }
    juce::String saved;
};

} // namespace

TEST_F(EditorTest, DragStripExportsOncePerPressAndReportsAFailedWrite)
{
    openEditor();
    auto& strip = view().dragStrip;
    // Lives to the end of the test, so every export attempt below sees the unwritable HOME.
    const UnwritableHome home;

    // No pattern: a long drag does nothing.
    strip.mouseDown(dragEvent(strip, {100, 20}, {100, 20}));
    strip.mouseDrag(dragEvent(strip, {100, 20}, {140, 20}));
    // With no pattern, even a 40-pixel drag starts nothing and sets no message.
    EXPECT_TRUE(strip.message.isEmpty());

    processor->generateNewPattern();

    // Three pixels are not a drag; four are.
    strip.mouseDown(dragEvent(strip, {100, 20}, {100, 20}));
    // The threshold lies between a 3- and a 4-pixel move from the press point.
    strip.mouseDrag(dragEvent(strip, {100, 20}, {103, 20}));
    EXPECT_FALSE(strip.dragStarted);
    strip.mouseDrag(dragEvent(strip, {100, 20}, {104, 20}));
    EXPECT_TRUE(strip.dragStarted);
    // The export fails because of UnwritableHome, and the failure shows as the strip's message.
    EXPECT_EQ(strip.message, "(!) COULD NOT WRITE THE MIDI FILE");

    // The rest of the same press exports nothing more; a new press clears the guard.
    strip.message.clear();
    strip.mouseDrag(dragEvent(strip, {100, 20}, {160, 20}));
    EXPECT_TRUE(strip.message.isEmpty());
    // Releasing the mouse resets dragStarted, so the next press can export again.
    strip.mouseUp(dragEvent(strip, {100, 20}, {160, 20}));
    EXPECT_FALSE(strip.dragStarted);
}

TEST_F(EditorTest, GenerateButtonSinksAlongItsPulse)
{
    TolvaneAudioProcessorEditor::MainView::GenerateButton button;
    button.setSize(230, 74);
    // The body's 1-pixel outline marks its top row: 10 plus the lift.
    const std::pair<float, int> cases[] = {{2.0f, 0}, {0.15f, 1}, {0.3f, 2}, {0.65f, 1}, {1.0f, 0}};
    for (const auto& [pulse, lift] : cases)
    {
        button.pulse = pulse;
        // A fresh transparent image for each case, so no pixel survives from the previous paint.
        juce::Image image(juce::Image::ARGB, 230, 74, true);
        juce::Graphics g(image);
        button.paintButton(g, false, false);
        EXPECT_EQ(image.getPixelAt(100, 10 + lift), juce::Colour(0xffba8323)) << pulse;
        // The row above the outline must differ, which pins the outline to exactly row 10 plus the
        // lift.
        EXPECT_NE(image.getPixelAt(100, 9 + lift), juce::Colour(0xffba8323)) << pulse;
    }
}
