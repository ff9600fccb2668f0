#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's hand-drawn toolbox: the embedded fonts, text measuring and the wobbly outlines.
namespace Pelm
{

// The muted ink of legends, captions, the footer and free lock diamonds.
inline const juce::Colour ink40{0xff8a7a87};

// Space Mono: Bold from weight 600 on, Regular below.
juce::Font mono(float size, int weight);
// Anton.
juce::Font display(float size);
// Barlow Condensed Italic, set 10 % larger than asked because the face runs small.
juce::Font serifItalic(float size);

// Width of the text set on one line, whitespace included.
float textWidth(const juce::Font& font, const juce::String& text);
// Draws text on one line into area, never shortened with an ellipsis.
void drawText(juce::Graphics& g, const juce::String& text, const juce::Font& font,
              juce::Rectangle<float> area, juce::Justification justification);

// The rectangle, or the component's bounds, inset by half a pixel, so that a 1-pixel outline covers whole
// pixels.
juce::Rectangle<float> insetHalfPixel(juce::Rectangle<float> r);
juce::Rectangle<float> insetHalfPixel(const juce::Component& c);

// Diamond inscribed in r, filled or outlined 1 pixel wide.
void drawDiamond(juce::Graphics& g, juce::Rectangle<float> r, bool filled, juce::Colour colour);

// Seeded value noise in -1..1, smooth between integer lattice points.
float noise(float t, int seed);
// Closed outline of r whose inner edge points are pushed sideways by up to amplitude; corners stay exact.
juce::Path wobblyRect(juce::Rectangle<float> r, int seed, float amplitude);
// Strokes wobblyRect(r, seed, amplitude) 1 pixel wide.
void strokeEdge(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, int seed, float amplitude);

// The colour at an opacity, clamped to 0..1: withAlpha rounds to the nearest byte but asserts outside 0..1.
inline juce::Colour tinted(juce::uint32 argb, float alpha)
{
    return juce::Colour(argb).withAlpha(juce::jlimit(0.0f, 1.0f, alpha));
}

// Colour c with its alpha byte replaced (not multiplied).
inline juce::Colour withAlphaByte(juce::Colour c, juce::uint8 alpha)
{
    return juce::Colour(Palette::withAlpha(c.getARGB(), alpha));
}

} // namespace Pelm
