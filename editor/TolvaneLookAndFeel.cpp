/*
 * Draws the editor's stock JUCE widgets in a dark style by overriding LookAndFeel_V4 hooks: combo
 * boxes, their popup menus and rotary sliders. A static helper writes one colour per id into a
 * look and feel. The combo drawing hooks then read the background, outline and arrow colours back
 * through findColour, so the scheme has to be applied before a combo paints, or the look and
 * feel's own defaults show. Popup backgrounds and the dial body ignore the scheme and use fixed
 * palette colours. Combo text and menu items share one monospaced font.
 */
#include "TolvaneLookAndFeel.h"

#include "Palette.h"
#include "Pelm.h"

#include <algorithm>

namespace
{
using namespace Palette;

// Behind the selectors, the seed field and their popups.
constexpr juce::uint32 kPopupSurface = 0xff241a23;

juce::Font selectorFont()
{
    // getComboBoxFont and getPopupMenuFont both return this, so a closed combo's text matches its
    // open menu.
    return Pelm::mono(12.0f, 500).withExtraKerningFactor(0.04f);
}

// JUCE's rotary convention: angle 0 points up, positive turns clockwise.
juce::Point<float> pointOnDial(juce::Point<float> centre, float radius, float angle)
{
    // y subtracts because screen y grows downwards: at angle pi/2, sin gives 1 and cos gives 0, so
    // the point lies radius to the right of centre at the same height.
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

juce::Path arc(juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path path;
    // addCentredArc measures angles clockwise from straight up, the same convention as
    // pointOnDial, so the arcs and the pointer line up.
    path.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return path;
}

} // namespace

void TolvaneLookAndFeel::applyColourScheme(juce::LookAndFeel& lookAndFeel)
{
    const juce::Colour amber(kAmber);
    const juce::Colour cream(kCream);
    const juce::Colour muted(kMuted);
    const juce::Colour pink(kPink);
    const juce::Colour surface(kPopupSurface);
    const juce::Colour outline = Pelm::withAlphaByte(cream, 0x2e);
    // Menu highlights and text selections use the same pink at different alphas, 0x40 and 0x59 out
    // of 0xff; ids that a widget never reads have no effect.
    const std::pair<int, juce::Colour> scheme[] = {
        {juce::ComboBox::backgroundColourId, surface},
        {juce::ComboBox::textColourId, cream},
        {juce::ComboBox::outlineColourId, outline},
        {juce::ComboBox::arrowColourId, muted},
        {juce::PopupMenu::backgroundColourId, surface},
        {juce::PopupMenu::textColourId, cream},
        {juce::PopupMenu::highlightedBackgroundColourId, Pelm::withAlphaByte(pink, 0x40)},
        {juce::PopupMenu::highlightedTextColourId, cream},
        {juce::TextEditor::backgroundColourId, surface},
        {juce::TextEditor::textColourId, cream},
        {juce::TextEditor::outlineColourId, outline},
        {juce::TextEditor::focusedOutlineColourId, Pelm::withAlphaByte(amber, 0x8c)},
        {juce::TextEditor::highlightColourId, Pelm::withAlphaByte(pink, 0x59)},
        {juce::CaretComponent::caretColourId, amber},
        {juce::TextButton::buttonColourId, surface},
        {juce::TextButton::textColourOnId, cream},
        {juce::TextButton::textColourOffId, muted},
    };
    for (const auto& [id, colour] : scheme)
        lookAndFeel.setColour(id, colour);
}

void TolvaneLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(juce::Colour(kPopupSurface));
    g.setColour(Pelm::withAlphaByte(juce::Colour(kCream), 0x24));
    // drawRect keeps its one-pixel line inside the given rectangle, so the frame stays within the
    // menu window.
    g.drawRect(0, 0, width, height, 1);
}

juce::Font TolvaneLookAndFeel::getPopupMenuFont()
{
    return selectorFont();
}

// The pressed state and the button area go unused: the whole box is filled, and the chevron is
// placed from the right edge.
void TolvaneLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    const auto w = static_cast<float>(width);
    // A 120 by 24 box strokes its edge with seed 3 * 120 + 24 + 950 = 1334. The outline is inset
    // half a pixel so a one-pixel line lands on pixel centres, and it is clamped at zero size for
    // boxes under a pixel.
    const auto h = static_cast<float>(height);

    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRect(0.0f, 0.0f, w, h);

    // The seed follows the size, so equal boxes wobble alike.
    Pelm::strokeEdge(g, {0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f)},
                     box.findColour(juce::ComboBox::outlineColourId), 3 * width + height + 950, 0.8f);

    juce::Path chevron;
    // A V seven pixels wide, centred 14 pixels from the right edge, running from 2 pixels above to
    // 2 pixels below the vertical middle.
    chevron.startNewSubPath(w - 17.5f, h / 2.0f - 2.0f);
    chevron.lineTo(w - 14.0f, h / 2.0f + 2.0f);
    chevron.lineTo(w - 10.5f, h / 2.0f - 2.0f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.strokePath(chevron, juce::PathStrokeType(1.2f));
}

juce::Font TolvaneLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return selectorFont();
}

void TolvaneLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Inset 10 on the left and 1 at top and bottom; taking 24 off the width ends the text at width
    // - 14, the chevron's centre line.
    label.setBounds(10, 1, box.getWidth() - 24, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void TolvaneLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    const auto fw = static_cast<float>(width);
    const auto fh = static_cast<float>(height);
    // Everything is drawn in the largest centred square: a 60 by 40 area gives d 40, r 20, and sx
    // moved right by 10.
    const float d = std::min(fw, fh);
    const float r = d / 2.0f;
    const float sx = static_cast<float>(x) + (fw - d) / 2.0f;
    const float sy = static_cast<float>(y) + (fh - d) / 2.0f;
    const juce::Point<float> centre{sx + r, sy + r};
    const auto accent = slider.findColour(juce::Slider::rotarySliderFillColourId);
    // sliderPos runs 0..1 across the rotary range: with start -2.4 and end 2.4, a position of 0.5
    // gives angle 0, pointing straight up.
    const float toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setColour(Pelm::withAlphaByte(juce::Colour(kCream), 0x1a));
    // A faint track along the whole range, drawn under the value arc.
    g.strokePath(arc(centre, r - 2.0f, rotaryStartAngle, rotaryEndAngle), juce::PathStrokeType(4.0f));

    // Near the minimum, the value arc and its glow are skipped, leaving just the track.
    if (sliderPos > 0.004f)
    {
        const auto valueArc = arc(centre, r - 2.0f, rotaryStartAngle, toAngle);
        // A wider translucent stroke with rounded ends, under the solid 4-pixel arc, gives the
        // value a glow.
        g.setColour(Pelm::withAlphaByte(accent, 0x47));
        g.strokePath(valueArc,
                     juce::PathStrokeType(7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour(accent);
        g.strokePath(valueArc, juce::PathStrokeType(4.0f));
    }

    // The body: a dial lit from above.
    const float m = 0.11f * d;
    const float bx = sx + m;
    const float by = sy + m;
    const float side = std::max(0.0f, d - 2.0f * m);
    const float bodyRadius = side / 2.0f;
    // A radial gradient: the lightest colour sits 32 % down the body and darkens outwards to the
    // rim, with a middle stop at 0.62.
    juce::ColourGradient shade(juce::Colour(0xff24211d), bx + bodyRadius, by + 0.32f * side,
                               juce::Colour(0xff0c0a09), bx + bodyRadius, by + side, true);
    shade.addColour(0.62, juce::Colour(0xff131110));
    g.setGradientFill(shade);
    g.fillEllipse(bx, by, side, side);
    g.setColour(Pelm::withAlphaByte(juce::Colour(kCream), 0x24));
    g.drawEllipse(bx, by, side, side, 1.0f);

    g.setColour(Pelm::withAlphaByte(juce::Colour(kCream), 0x0f));
    // A faint highlight just inside the rim, 0.7 radians either side of straight up.
    g.strokePath(arc(centre, bodyRadius - 1.5f, -0.7f, 0.7f), juce::PathStrokeType(1.0f));

    // The pointer runs from 14 % to 82 % of the body radius along the value angle, drawn as a
    // translucent 4-pixel line under a solid 2-pixel one.
    const juce::Line<float> pointer(pointOnDial(centre, 0.14f * bodyRadius, toAngle),
                                    pointOnDial(centre, 0.82f * bodyRadius, toAngle));
    g.setColour(Pelm::withAlphaByte(accent, 0x59));
    g.drawLine(pointer, 4.0f);
    g.setColour(accent);
    g.drawLine(pointer, 2.0f);
}
