#pragma once

#include <juce_graphics/juce_graphics.h>

// A system typeface that has a glyph for the character, for the few symbols the embedded faces lack;
// null when none is found. Results are cached for the life of the program.
juce::Typeface::Ptr fallbackTypefaceFor(juce::juce_wchar character);
