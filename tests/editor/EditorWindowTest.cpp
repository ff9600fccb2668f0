/*
 * Checks the window's sizing against the processor state. The editorScale property sets the
 * opening size from a 1140 by 772 base, clamped to scales 0.5 through 1.4. The constrainer keeps
 * that ratio and those limits, and a host resize rescales the main view by a transform and writes
 * the scale back. It also checks that opening writes no parameter, that every child sits at its
 * base-space position, and that the processor creates this editor.
 */
#include "EditorFixture.h"

#include <cmath>
#include <limits>

namespace
{

// stored is the property value before opening (void means the property is absent), followed by the
// expected window size and the scale written back.
struct ScaleCase
{
    juce::var stored;
    int width;
    int height;
    double written;
};

} // namespace

TEST_F(EditorTest, OpensAtStoredScaleClampedAndWritesBackTheScaleOfItsSize)
{
    // 0.3 clamps up to 0.5, giving 570 by 386. 5.0 clamps to 1.4, giving 1596 by 1081 (772 times
    // 1.4 is 1080.8). The written value is then 1596/1140 in float, the width ratio of the real
    // size, not 1.4 itself. NaN and infinity fall back to 1.0.
    const ScaleCase cases[] = {
        {juce::var(), 1140, 772, 1.0},
        {0.75, 855, 579, 0.75},
        {0.3, 570, 386, 0.5},
        {5.0, 1596, 1081, static_cast<double>(1596.0f / 1140.0f)},
        {std::numeric_limits<double>::quiet_NaN(), 1140, 772, 1.0},
        {std::numeric_limits<double>::infinity(), 1140, 772, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.toString());
        // Each opened editor writes its scale back, so the property is cleared first to keep one
        // case from feeding the next.
        processor->apvts.state.removeProperty("editorScale", nullptr);
        if (!c.stored.isVoid())
            processor->apvts.state.setProperty("editorScale", c.stored, nullptr);

        openEditor();
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);
        EXPECT_DOUBLE_EQ(static_cast<double>(editorScale()), c.written);
        // The editor is closed before the next case opens a new one.
        editor.reset();
    }
}

TEST_F(EditorTest, KeepsAspectRatioWithinScaleLimits)
{
    openEditor();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 1140.0 / 772.0);
    // The limits are the base size times 0.5 and 1.4: 570 by 386 and 1596 by 1081.
    EXPECT_EQ(constrainer->getMinimumWidth(), 570);
    EXPECT_EQ(constrainer->getMinimumHeight(), 386);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1596);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1081);
    EXPECT_TRUE(editor->isResizable());

    // What a host drag does: the constrainer keeps the proportion and the limits.
    juce::Rectangle<int> bounds(0, 0, 3000, 500);
    // The limits rectangle is empty and only bottom and right are marked as stretching. A 3000 by
    // 500 request must come back capped in width and at the base proportion.
    constrainer->checkBounds(bounds, editor->getBounds(), {}, false, false, true, true);
    EXPECT_LE(bounds.getWidth(), 1596);
    EXPECT_NEAR(static_cast<double>(bounds.getWidth()) / bounds.getHeight(), 1140.0 / 772.0, 0.01);
}

TEST_F(EditorTest, HostResizeScalesTheViewAndStoresTheScale)
{
    openEditor();
    // A direct setSize stands in for a host resize.
    editor->setSize(855, 579);

    EXPECT_DOUBLE_EQ(static_cast<double>(editorScale()), 0.75);
    EXPECT_EQ(view().getTransform(), juce::AffineTransform::scale(0.75f, 0.75f));
    // The view stays at the 1140 by 772 base size and is shrunk only by its transform, so it
    // covers 855 pixels on screen.
    EXPECT_EQ(view().getBounds(), juce::Rectangle<int>(0, 0, 1140, 772));
    // Children keep their base-space bounds at every window size.
    EXPECT_EQ(view().generateButton.getBounds(), juce::Rectangle<int>(880, 22, 230, 74));
    EXPECT_EQ(view().getScreenBounds().getWidth(), 855);
}

TEST_F(EditorTest, OpeningTheWindowWritesNoParameter)
{
    // Counts value changes on every parameter while the editor is built.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float) override { ++changes; }
        void parameterGestureChanged(int, bool) override {}
        int changes = 0;
    } counter;
    for (auto* parameter : processor->getParameters())
        parameter->addListener(&counter);

    openEditor();
    EXPECT_EQ(counter.changes, 0);
    // The octave selector still shows its current choice, so filling the combo wrote nothing.
    EXPECT_EQ(view().selectors[4].combo.getText(), "Oct 2");

    for (auto* parameter : processor->getParameters())
        parameter->removeListener(&counter);
}

TEST_F(EditorTest, LaysOutEveryChildAtItsBasePosition)
{
    openEditor();
    auto& v = view();
    using R = juce::Rectangle<int>;
    // Each pair is an actual rectangle in the view's base space and the rectangle expected there.
    const std::pair<const char*, std::pair<R, R>> expected[] = {
        {"header", {v.headerArea, R(30, 22, 1080, 74)}},
        {"randomize", {v.randomizeButton.getBounds(), R(724, 38, 150, 42)}},
        {"seedArea", {v.seedArea, R(580, 29, 128, 59)}},
        {"seedLock", {v.seedLock->getBounds(), R(638, 29, 70, 12)}},
        {"seedEditor", {v.seedEditor.getBounds(), R(580, 44, 128, 30)}},
        {"divider", {v.dividerArea, R(30, 112, 1080, 1)}},
        {"selectorRow", {v.selectorRow, R(30, 127, 1080, 50)}},
        {"legend", {v.legendArea, R(690, 127, 420, 41)}},
        {"previewHeader", {v.previewHeaderArea, R(30, 195, 1080, 14)}},
        {"preview", {v.previewArea, R(30, 215, 1080, 250)}},
        {"chipRow", {v.chipRow, R(30, 473, 1080, 30)}},
        {"knobRow", {v.knobRow, R(30, 523, 1080, 100)}},
        {"knobDivider", {v.knobDivider, R(850, 523, 1, 100)}},
        {"randomness", {v.knobs[8]->getBounds(), R(877, 523, 86, 100)}},
        {"dragStrip", {v.dragStrip.getBounds(), R(30, 643, 1080, 45)}},
        {"footer", {v.footerArea, R(30, 742, 1080, 12)}},
        {"KEY combo", {v.selectors[0].combo.getBounds(), R(30, 144, 74, 33)}},
        {"KEY lock", {v.selectors[0].lock->getBounds(), R(34, 127, 70, 12)}},
        {"SCALE lock", {v.selectors[1].lock->getBounds(), R(198, 127, 70, 12)}},
        {"GENRE combo", {v.selectors[2].combo.getBounds(), R(282, 144, 178, 33)}},
        {"BARS lock", {v.selectors[3].lock->getBounds(), R(496, 127, 70, 12)}},
        {"OCTAVE caption", {v.selectors[4].labelBounds, R(580, 127, 96, 12)}},
    };
    for (const auto& [name, rects] : expected)
        EXPECT_EQ(rects.first, rects.second) << name;

    // The eight main knobs sit on a 102-pixel pitch; knob 3, for example, starts at x = 336.
    // Randomness sits apart, past the divider at 850.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(v.knobs[static_cast<size_t>(k)]->getBounds(), R(30 + 102 * k, 523, 80, 100)) << k;

    // Inside a knob: the dial on top, the lock over its top-right corner.
    EXPECT_EQ(v.knobs[0]->slider.getBounds(), R(12, 0, 56, 56));
    // A negative y places the lock 4 pixels above the knob's top edge.
    EXPECT_EQ(v.knobs[0]->lock->getBounds(), R(60, -4, 14, 14));
}

TEST_F(EditorTest, ProcessorCreatesThisEditor)
{
    // The test owns the returned editor, and unique_ptr deletes it at scope end.
    const std::unique_ptr<juce::AudioProcessorEditor> created(processor->createEditorIfNeeded());
    ASSERT_NE(dynamic_cast<TolvaneAudioProcessorEditor*>(created.get()), nullptr);
    EXPECT_EQ(created->getWidth(), 1140);
}
