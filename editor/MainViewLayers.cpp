#include "PluginEditor.h"

#include <algorithm>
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

    const RestPictureKey key = restPictureKeyAt(scale, bars);
    if (!restPicture.isValid() || !(key == restPictureKey))
    {
        // While the inputs keep changing (a window being resized) the picture would be redrawn in full at
        // every paint; it is drawn directly instead, and kept once they have held still for one paint.
        const bool settled = key == lastPaintedKey;
        lastPaintedKey = key;
        if (!settled)
        {
            paintAtRest(g, bars);
            paintMovingLayers(g, bars);
            return;
        }
        renderRestPicture(scale, bars);
        restPictureKey = key;
    }
    g.drawImageTransformed(restPicture, juce::AffineTransform::scale(1.0f / scale));
    paintMovingLayers(g, bars);
}

void MainView::paintMovingLayers(juce::Graphics& g, int bars)
{
    for (const auto& region : animatedRegions(true))
    {
        const juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(region);
        if (g.isClipEmpty())
            continue;
        {
            // The background shows only around the panel's opaque fill; the fill reaches beyond the band
            // on every side, so that every pixel is covered in full.
            const juce::Graphics::ScopedSaveState aroundPanel(g);
            g.excludeClipRegion(previewArea.reduced(2));
            g.setGradientFill(backgroundGradient());
            g.fillRect(previewArea.expanded(8));
        }
        paintPreviewPanel(g, bars, true);
    }
}

bool MainView::RestPictureKey::operator==(const RestPictureKey& other) const
{
    return scale == other.scale && width == other.width && height == other.height && bars == other.bars &&
           barLockMask == other.barLockMask && patternGeneration == other.patternGeneration;
}

MainView::RestPictureKey MainView::restPictureKeyAt(float scale, int bars) const
{
    return {scale, getWidth(), getHeight(), bars, processor.barLockMask(), patternGeneration};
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
        // Every pixel of the view is opaque; without alpha the picture is copied rather than blended.
        restPicture = juce::Image(juce::Image::RGB, width, height, false, juce::SoftwareImageType());

    juce::Graphics g(restPicture);
    g.addTransform(juce::AffineTransform::scale(scale));
    paintAtRest(g, bars);
}

bool MainView::GlowLevels::operator==(const GlowLevels& other) const
{
    return centre == other.centre && ring == other.ring;
}

std::vector<juce::Rectangle<int>> MainView::animatedRegions(bool withGlow) const
{
    // Full-width bands: a clip edge across the panel would cut its shapes differently from a full paint.
    // They reach over the panel's wobbly edge, which is drawn last.
    const auto panel = previewArea.expanded(4, 0);
    if (flashT < 1.0f || sweepT < 1.0f)
        return {panel};

    std::vector<juce::Range<int>> rows;
    if (withGlow)
        rows.push_back(glowBounds().getVerticalRange());
    for (const auto& spot : emberSpots())
        rows.push_back(juce::Rectangle<float>(3.2f * spot.size, 3.2f * spot.size)
                           .withCentre(spot.centre)
                           .getSmallestIntegerContainer()
                           .expanded(2)
                           .getVerticalRange());

    std::sort(rows.begin(), rows.end(), [](auto a, auto b) { return a.getStart() < b.getStart(); });
    std::vector<juce::Rectangle<int>> bands;
    for (const auto& range : rows)
    {
        const auto band = panel.withY(range.getStart()).withHeight(range.getLength()).getIntersection(panel);
        if (!bands.empty() && bands.back().getBottom() >= band.getY())
            bands.back() = bands.back().getUnion(band);
        else if (!band.isEmpty())
            bands.push_back(band);
    }
    return bands;
}

void MainView::repaintMovingLayers()
{
    // What moved since the last tick: where the animations were and where they are now, and the glow
    // only when its levels changed. A new pattern, lock or bar count changes the whole preview.
    const RestPictureKey key = restPictureKeyAt(restPictureKey.scale, processor.getBarCount());
    const auto levels = glowLevels();
    auto regions = animatedRegions(!(levels == paintedGlowLevels));
    if (previewNotesStale || !(key == restPictureKey))
        regions.push_back(previewHeaderArea.getUnion(previewArea).expanded(2));

    // One rectangle: JUCE fills shapes at fractional pixel positions a level differently when the clip
    // is split into pieces, so a band repainted through a piecewise clip would not match a full paint.
    tickRepaintArea = {};
    for (const auto& region : regions)
        tickRepaintArea = tickRepaintArea.isEmpty() ? region : tickRepaintArea.getUnion(region);
    for (const auto& region : lastAnimatedRegions)
        tickRepaintArea = tickRepaintArea.isEmpty() ? region : tickRepaintArea.getUnion(region);
    tickRepaintArea = tickRepaintArea.getIntersection(getLocalBounds());
    if (!tickRepaintArea.isEmpty())
        repaint(tickRepaintArea);

    lastAnimatedRegions = animatedRegions(false);
    paintedGlowLevels = levels;
}
