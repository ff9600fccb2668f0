#include "Palette.h"
#include "PluginEditor.h"

#include "Pelm.h"

using MainView = TolvaneAudioProcessorEditor::MainView;

namespace
{
using namespace Palette;

// How far the body sinks: fully while held, else along the pulse's rise and fall.
float generateLift(bool isDown, float pulse)
{
    if (isDown)
        return 2.0f;
    if (pulse < 0.3f)
        return 2.0f * pulse / 0.3f;
    if (pulse < 1.0f)
        return 2.0f * (1.0f - pulse) / 0.7f;
    return 0.0f;
}

juce::Rectangle<float> insetHalfPixel(const juce::Component& c)
{
    return {0.5f, 0.5f, std::max(0.0f, static_cast<float>(c.getWidth()) - 1.0f),
            std::max(0.0f, static_cast<float>(c.getHeight()) - 1.0f)};
}

} // namespace

MainView::GenerateButton::GenerateButton() : juce::Button("generate") {}

void MainView::GenerateButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                           bool shouldDrawButtonAsDown)
{
    const float bw = std::max(0.0f, static_cast<float>(getWidth()) - 20.0f);
    const float bh = std::max(0.0f, static_cast<float>(getHeight()) - 20.0f);
    const float lift = generateLift(shouldDrawButtonAsDown, pulse);
    const juce::Rectangle<float> body{10.0f, 10.0f + lift, bw, bh};

    const std::pair<float, juce::uint32> glowFrames[] = {
        {2.0f, 0x1ae9b94d}, {5.0f, 0x12e9b94d}, {8.0f, 0x0ae9b94d}};
    for (const auto& [grow, argb] : glowFrames)
    {
        g.setColour(juce::Colour(argb));
        g.drawRect(body.expanded(grow), 2.0f);
    }

    g.setColour(juce::Colour(shouldDrawButtonAsHighlighted ? 0xffeabe5a : kAmber));
    g.fillRect(body);
    g.setColour(juce::Colour(0xffba8323));
    g.drawRect(body, 1.0f);

    if (lift > 0.5f)
    {
        g.setColour(juce::Colour(0x99180d17));
        g.fillRect(body.withTop(body.getBottom() - 1.0f));
    }

    g.setColour(juce::Colour(0xff0f070e));
    Pelm::drawText(g, juce::String::fromUTF8("⚒ GENERATE"),
                   Pelm::mono(14.0f, 700).withExtraKerningFactor(0.18f), body.translated(0.0f, -4.0f),
                   juce::Justification::centred);
    g.setColour(juce::Colour(0xbf0f070e));
    Pelm::drawText(g, "STRIKE NEW PATTERN", Pelm::mono(7.5f, 600).withExtraKerningFactor(0.3f),
                   body.withTop(body.getBottom() - 14.0f), juce::Justification::centredTop);
}

MainView::GhostButton::GhostButton(const juce::String& caption) : juce::Button(caption), text(caption) {}

void MainView::GhostButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                        bool shouldDrawButtonAsDown)
{
    const auto frame = insetHalfPixel(*this).translated(0.0f, shouldDrawButtonAsDown ? 1.0f : 0.0f);
    Pelm::strokeEdge(g, frame, juce::Colour(shouldDrawButtonAsHighlighted ? kHoverFrame : 0x4cf7f3eb), 41,
                     0.9f);
    g.setColour(juce::Colour(kCream));
    Pelm::drawText(g, text.toUpperCase(), Pelm::mono(11.5f, 600).withExtraKerningFactor(0.16f), frame,
                   juce::Justification::centred);
}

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
    const auto r = insetHalfPixel(*this);
    const juce::Colour ink(locked ? kAmber : kMuted);

    if (locked)
    {
        g.setColour(juce::Colour(0x1fe9b94d));
        g.fillRect(r);
    }
    const juce::uint32 frame = shouldDrawButtonAsHighlighted ? kHoverFrame : (locked ? kAmber : 0x38f7f3eb);
    Pelm::strokeEdge(g, r, juce::Colour(frame), index + 50, 0.9f);

    const auto title = "BAR " + juce::String(index + 1);
    const juce::String word = locked ? "LOCKED" : "FREE";
    const auto titleFont = Pelm::mono(10.0f, 600).withExtraKerningFactor(0.18f);
    const auto wordFont = Pelm::mono(8.5f, 600).withExtraKerningFactor(0.18f);
    const float t1 = Pelm::textWidth(titleFont, title);
    const float t2 = Pelm::textWidth(wordFont, word);
    const float groupWidth = 15.0f + t1 + 8.0f + t2;
    const float x0 = r.getCentreX() - groupWidth / 2.0f;
    const float cy = r.getCentreY();

    Pelm::drawDiamond(g, {x0, cy - 3.5f, 7.0f, 7.0f}, locked, ink);
    g.setColour(ink);
    Pelm::drawText(g, title, titleFont, {x0 + 15.0f, 0.5f, t1 + 4.0f, r.getHeight()},
                   juce::Justification::centredLeft);
    g.setColour(Pelm::withAlphaByte(ink, 0xbf));
    Pelm::drawText(g, word, wordFont, {x0 + 15.0f + t1 + 8.0f, 0.5f, t2 + 4.0f, r.getHeight()},
                   juce::Justification::centredLeft);
}
