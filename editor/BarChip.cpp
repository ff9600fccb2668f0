/*
 * Draws one bar's lock chip and toggles it: a click flips the processor's atomic lock flag for
 * this index, and painting reads the same flag back, so the chip shows the processor's state even
 * when the flag was changed elsewhere. An index outside 0 to kMaxBars - 1 touches no flag and
 * always paints as free.
 */
#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

using MainView = TolvaneAudioProcessorEditor::MainView;
using namespace Palette;

MainView::BarChip::BarChip(TolvaneAudioProcessor& p, int barIndex)
    : juce::Button("bar" + juce::String(barIndex + 1)), processor(p), index(barIndex)
{
    onClick = [this]
    {
        if (index >= 0 && index < BasslineGen::kMaxBars)
        {
            auto& flag = processor.barLocks[static_cast<size_t>(index)];
            flag.store(!flag.load());
        }
        repaint();
    };
}

bool MainView::BarChip::isBarLocked() const
{
    return index >= 0 && index < BasslineGen::kMaxBars &&
           processor.barLocks[static_cast<size_t>(index)].load();
}

void MainView::BarChip::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool locked = isBarLocked();
    const auto r = Pelm::insetHalfPixel(*this);
    const juce::Colour ink(locked ? kAmber : kMuted);

    if (locked)
    {
        g.setColour(juce::Colour(withAlpha(kAmber, 0x1f)));
        g.fillRect(r);
    }
    const juce::uint32 frame =
        shouldDrawButtonAsHighlighted ? kHoverFrame : (locked ? kAmber : withAlpha(kCream, 0x38));
    Pelm::strokeEdge(g, r, juce::Colour(frame), index + 50, 0.9f);

    const auto title = "BAR " + juce::String(index + 1);
    const juce::String word = locked ? "LOCKED" : "FREE";
    const auto titleFont = Pelm::mono(10.0f, 600).withExtraKerningFactor(0.18f);
    const auto wordFont = Pelm::mono(8.5f, 600).withExtraKerningFactor(0.18f);
    const float t1 = Pelm::textWidth(titleFont, title);
    const float t2 = Pelm::textWidth(wordFont, word);
    // The group is a 15-pixel slot holding the 7-pixel diamond, then the title, an 8-pixel gap and
    // the state word; x0 puts half its width left of the centre.
    const float groupWidth = 15.0f + t1 + 8.0f + t2;
    const float x0 = r.getCentreX() - groupWidth / 2.0f;
    const float cy = r.getCentreY();

    Pelm::drawDiamond(g, {x0, cy - 3.5f, 7.0f, 7.0f}, locked, ink);
    g.setColour(ink);
    Pelm::drawText(g, title, titleFont, {x0 + 15.0f, 0.5f, t1 + 4.0f, r.getHeight()},
                   juce::Justification::centredLeft);
    // The state word is drawn at about three quarters of the ink's alpha (0xbf of 0xff).
    g.setColour(Pelm::withAlphaByte(ink, 0xbf));
    Pelm::drawText(g, word, wordFont, {x0 + 15.0f + t1 + 8.0f, 0.5f, t2 + 4.0f, r.getHeight()},
                   juce::Justification::centredLeft);
}
