/*
 * A dashed strip that exports the processor's live pattern as a MIDI file and starts an external
 * file drag with it. mouseDown and mouseUp reset dragStarted, and mouseDrag sets it once the
 * pointer has moved more than 3 pixels, so each press tries at most once. A failed write leaves an
 * error message that paint shows in place of the prompt until a later export succeeds; hover only
 * changes colours.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

using DragStrip = TolvaneAudioProcessorEditor::MainView::DragStrip;

DragStrip::DragStrip(MainView* ownerView) : owner(ownerView)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DragStrip::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void DragStrip::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void DragStrip::mouseDown(const juce::MouseEvent&)
{
    dragStarted = false;
}

void DragStrip::mouseUp(const juce::MouseEvent&)
{
    dragStarted = false;
}

void DragStrip::mouseDrag(const juce::MouseEvent& e)
{
    // One export per press, however long the drag goes on.
    if (dragStarted || e.getDistanceFromDragStart() <= 3)
        return;
    dragStarted = true;

    auto& audioProcessor = owner->processor;
    bool hasNotes = false;
    {
        // The lock is held only for the emptiness test; the export runs after it is released.
        const juce::SpinLock::ScopedLockType lock(audioProcessor.patternLock);
        hasNotes = !audioProcessor.livePattern.empty();
    }
    // An empty pattern still uses up this press's one attempt, since dragStarted is already set.
    if (!hasNotes)
        return;

    const auto file = audioProcessor.exportPatternToMidiFile();
    if (file.existsAsFile())
    {
        message.clear();
        juce::DragAndDropContainer::performExternalDragDropOfFiles({file.getFullPathName()}, false, owner);
    }
    else
    {
        message = "(!) COULD NOT WRITE THE MIDI FILE";
    }
    repaint();
}

void DragStrip::paint(juce::Graphics& g)
{
    const auto r = Pelm::insetHalfPixel(*this);

    juce::Path dashed;
    const float dashes[] = {4.0f, 3.0f};
    juce::PathStrokeType(1.0f).createDashedStroke(dashed, Pelm::wobblyRect(r, 61, 1.0f), dashes, 2);
    const juce::Colour ink(hover ? Palette::kAmber : Palette::kCream);
    g.setColour(Pelm::withAlphaByte(ink, hover ? 0x8c : 0x40));
    g.fillPath(dashed);

    const auto font = Pelm::mono(11.5f, 600).withExtraKerningFactor(0.2f);
    const auto text = message.isNotEmpty() ? message : juce::String("DRAG MIDI INTO YOUR DAW");
    const auto arrow = juce::String::fromUTF8("→");
    const float tw = Pelm::textWidth(font, text);
    const float aw = Pelm::textWidth(font, arrow);
    // The content is the 23-pixel grip, the text, a 14-pixel gap and the arrow, centred as one
    // width.
    const float gx = r.getCentreX() - (23.0f + tw + 14.0f + aw) / 2.0f;
    const float gy = r.getCentreY() - 7.0f;

    g.setColour(ink);
    // The grip is two columns of four 2-pixel dots, 5 pixels apart across and 4 down.
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 4; ++row)
            g.fillEllipse(gx + 5.0f * static_cast<float>(column), gy + 4.0f * static_cast<float>(row), 2.0f,
                          2.0f);

    Pelm::drawText(g, text, font, {gx + 23.0f, 0.5f, tw + 4.0f, r.getHeight()},
                   juce::Justification::centredLeft);
    Pelm::drawText(g, arrow, font, {gx + 23.0f + tw + 14.0f, 0.5f, aw + 4.0f, r.getHeight()},
                   juce::Justification::centredLeft);
}
