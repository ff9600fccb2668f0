#include "EditorFixture.h"

namespace
{

// Writes the editor as a PNG into the build folder and returns the image for pixel checks.
juce::Image writeSnapshot(juce::Component& editor, const char* name)
{
    const auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    const auto file = juce::File(TOLVANE_SNAPSHOT_DIR).getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(out.openedOk()) << file.getFullPathName();
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    return image;
}

} // namespace

TEST_F(EditorTest, RendersTheEmptyEditor)
{
    openEditor();
    const auto image = writeSnapshot(*editor, "editor-empty.png");
    ASSERT_EQ(image.getWidth(), 1140);
    ASSERT_EQ(image.getHeight(), 772);

    EXPECT_EQ(image.getPixelAt(900, 40), juce::Colour(0xffe9b94d)); // GENERATE body
    EXPECT_EQ(image.getPixelAt(40, 222), juce::Colour(0xff0f070e)); // preview panel
    EXPECT_FALSE(view().barChips[2]->isVisible());
}

TEST_F(EditorTest, RendersAPatternWithALockedBarWhileItArrives)
{
    setParameter("bars", 2.0f); // four bars
    processor->barLocks[1].store(true);
    processor->generateNewPattern();
    openEditor();

    // Ninety ticks: the embers are up; then a new pattern, caught three ticks into its sweep.
    for (int tick = 0; tick < 90; ++tick)
        view().timerCallback();
    writeSnapshot(*editor, "editor-pattern.png");

    processor->generateNewPattern();
    for (int tick = 0; tick < 3; ++tick)
        view().timerCallback();
    const auto image = writeSnapshot(*editor, "editor-pattern-arriving.png");

    // The locked bar's amber edge line at the start of bar 2, and its badge.
    const auto edge = image.getPixelAt(300, 440);
    EXPECT_GT(edge.getRed(), edge.getBlue());
    EXPECT_GT(edge.getRed(), 60);
    EXPECT_TRUE(view().barChips[3]->isVisible());
    // The GENERATE body sinks while its pulse runs.
    EXPECT_NE(image.getPixelAt(900, 31), image.getPixelAt(900, 33));
}

TEST_F(EditorTest, RendersScaledDown)
{
    processor->apvts.state.setProperty("editorScale", 0.5, nullptr);
    processor->generateNewPattern();
    openEditor();
    const auto image = writeSnapshot(*editor, "editor-half.png");
    EXPECT_EQ(image.getWidth(), 570);
    EXPECT_EQ(image.getHeight(), 386);
    EXPECT_EQ(image.getPixelAt(450, 20), juce::Colour(0xffe9b94d)); // GENERATE body at half scale
}
