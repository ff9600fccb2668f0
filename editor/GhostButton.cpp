/*
 * A plain outlined button that draws its caption upper-cased and centred in a wobbly cream frame.
 * While held, frame and caption shift down one pixel together; hover only swaps the frame colour.
 * The caption is kept as given and upper-cased at each paint.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

using MainView = TolvaneAudioProcessorEditor::MainView;
using namespace Palette;

MainView::GhostButton::GhostButton(const juce::String& caption) : juce::Button(caption), text(caption) {}

void MainView::GhostButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                        bool shouldDrawButtonAsDown)
{
    const auto frame = Pelm::insetHalfPixel(*this).translated(0.0f, shouldDrawButtonAsDown ? 1.0f : 0.0f);
    Pelm::strokeEdge(g, frame,
                     juce::Colour(shouldDrawButtonAsHighlighted ? kHoverFrame : withAlpha(kCream, 0x4c)), 41,
                     0.9f);
    g.setColour(juce::Colour(kCream));
    Pelm::drawText(g, text.toUpperCase(), Pelm::mono(11.5f, 600).withExtraKerningFactor(0.16f), frame,
                   juce::Justification::centred);
}
