#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The deepest element nesting a state may have (the root counts as 1). Ours nest 4 deep, but a restored
// state keeps unknown children and is written back with them, and earlier versions let states through
// nested up to about a thousand deep; this keeps all of those while bounding the parser's recursion.
constexpr int kMaxStateNestingDepth = 1024;

// Reads the XML element out of a state blob in JUCE's binary XML form ("VC2!", a 32-bit little-endian
// byte count, the UTF-8 text, a zero byte). Returns null for a blob that is too short or cut short,
// lacks the magic or the zero byte, has a count of 0 or less, or whose text does not parse or cannot be
// parsed safely.
std::unique_ptr<juce::XmlElement> parseStateBlob(const void* data, int sizeInBytes);
