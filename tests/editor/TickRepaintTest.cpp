#include "EditorFixture.h"

namespace
{

// A window's back buffer: painted in full once, then only where each tick asks, as a real window would.
class TickedWindow
{
  public:
    explicit TickedWindow(TolvaneAudioProcessorEditor& e)
        : editor(e), buffer(juce::Image::ARGB, e.getWidth(), e.getHeight(), true)
    {
        paint(editor.getLocalBounds());
    }

    void tick()
    {
        auto& view = editor.getMainView();
        view.timerCallback();
        const auto area =
            editor.getLocalArea(&view, view.tickRepaintArea.toFloat()).getSmallestIntegerContainer();
        if (!area.isEmpty())
            paint(area);
    }

    // Pixels of the pattern preview where the buffer differs from a full paint of the editor as it is now.
    // The preview is the ticks' part; the controls ask for their own repaints.
    int stalePixels() const
    {
        auto& view = editor.getMainView();
        const auto preview =
            editor
                .getLocalArea(&view, view.previewHeaderArea.getUnion(view.previewArea).expanded(4).toFloat())
                .getSmallestIntegerContainer()
                .getIntersection(editor.getLocalBounds());
        const auto fresh = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        int stale = 0;
        for (int y = preview.getY(); y < preview.getBottom(); ++y)
            for (int x = preview.getX(); x < preview.getRight(); ++x)
                if (buffer.getPixelAt(x, y) != fresh.getPixelAt(x, y))
                    ++stale;
        return stale;
    }

  private:
    void paint(juce::Rectangle<int> area)
    {
        juce::Graphics g(buffer);
        g.reduceClipRegion(area);
        editor.paintEntireComponent(g, true);
    }

    TolvaneAudioProcessorEditor& editor;
    juce::Image buffer;
};

} // namespace

// Whatever a tick leaves unpainted must already look right: embers that moved away, the breathing glow,
// a pattern that arrives with its sweep and flash, a bar lock toggled from outside the view.
TEST_F(EditorTest, TicksRepaintEverythingThatChanged)
{
    for (const double scale : {0.5, 1.0, 1.4})
    {
        processor = std::make_unique<TolvaneAudioProcessor>();
        processor->apvts.state.setProperty("editorScale", scale, nullptr);
        setParameter("bars", 2.0f);
        processor->generateNewPattern();
        openEditor();
        TickedWindow window(*editor);

        for (int tick = 0; tick < 150; ++tick)
        {
            if (tick == 40)
                processor->generateNewPattern();
            if (tick == 90)
                processor->barLocks[2].store(true);
            if (tick == 120)
                setParameter("bars", 3.0f);
            window.tick();
            if (tick % 10 == 9)
            {
                ASSERT_EQ(window.stalePixels(), 0) << "scale " << scale << ", tick " << tick;
            }
        }
        editor.reset();
    }
}
