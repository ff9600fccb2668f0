#include "PluginEditor.h"

#include <cmath>
#include <vector>

using MainView = TolvaneAudioProcessorEditor::MainView;

// The view is drawn from its picture at rest, which changes only with the pattern, the bar locks, the bar
// count or the pixel scale; the animations are then drawn again only where they move. Inside each such
// region the panel is drawn the whole way up again, from the background below it, so every pixel sees the
// same layers in the same order as if the view had been drawn from scratch.
void MainView::paint(juce::Graphics& g)
{
    refreshPreviewNotes();
    const int bars = processor.getBarCount();
    const float scale = pixelScale(g);

    RestPictureKey key{scale, getWidth(), getHeight(), bars, barLockMask(), patternGeneration};
    if (!restPicture.isValid() || !(key == restPictureKey))
    {
        renderRestPicture(scale, bars);
        restPictureKey = key;
    }
    g.drawImageTransformed(restPicture, juce::AffineTransform::scale(1.0f / scale));

    for (const auto& region : animatedRegions())
    {
        const juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(region);
        if (g.isClipEmpty())
            continue;
        g.setGradientFill(backgroundGradient());
        g.fillRect(previewArea.expanded(4));
        paintPreviewPanel(g, bars, true);
    }
}

bool MainView::RestPictureKey::operator==(const RestPictureKey& other) const
{
    return scale == other.scale && width == other.width && height == other.height && bars == other.bars &&
           barLockMask == other.barLockMask && patternGeneration == other.patternGeneration;
}

void MainView::refreshPreviewNotes()
{
    // The pattern lock is the audio thread's too: it is taken only when a new pattern was committed.
    if (!previewNotesStale)
        return;
    processor.copyPattern(previewNotes);
    previewNotesStale = false;
    ++patternGeneration;
}

uint32_t MainView::barLockMask() const
{
    uint32_t mask = 0;
    for (size_t b = 0; b < processor.barLocks.size(); ++b)
        if (processor.barLocks[b].load())
            mask |= 1u << b;
    return mask;
}

float MainView::pixelScale(juce::Graphics& g) const
{
    // The window scales the view by exactly its own transform unless the desktop scales as well; the
    // picture is then drawn with that very factor so that its pixels land where a direct paint puts them.
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float own = getTransform().mat00;
    return std::abs(physical - own) <= 1.0e-5f * own ? own : physical;
}

void MainView::renderRestPicture(float scale, int bars)
{
    const int width = static_cast<int>(std::ceil(static_cast<float>(getWidth()) * scale));
    const int height = static_cast<int>(std::ceil(static_cast<float>(getHeight()) * scale));
    if (restPicture.getWidth() != width || restPicture.getHeight() != height)
        restPicture = juce::Image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    juce::Graphics g(restPicture);
    g.addTransform(juce::AffineTransform::scale(scale));
    paintAtRest(g, bars);
}

std::vector<juce::Rectangle<int>> MainView::animatedRegions() const
{
    if (flashT < 1.0f)
        return {previewArea};

    std::vector<juce::Rectangle<int>> regions{glowBounds()};
    for (const auto& spot : emberSpots())
        regions.push_back(juce::Rectangle<float>(3.2f * spot.size, 3.2f * spot.size)
                              .withCentre(spot.centre)
                              .getSmallestIntegerContainer()
                              .expanded(2));
    if (sweepT < 1.0f)
    {
        const auto area = previewArea.toFloat();
        regions.push_back(
            juce::Rectangle<float>(sweepBandX(), area.getY(), 0.3f * area.getWidth(), area.getHeight())
                .getSmallestIntegerContainer()
                .expanded(2));
    }

    for (auto& region : regions)
        region = region.getIntersection(previewArea);
    return regions;
}
