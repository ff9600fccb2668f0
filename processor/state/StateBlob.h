#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the XML element out of a state blob in JUCE's binary XML form ("VC2!", a 32-bit little-endian
// byte count, the UTF-8 text, a zero byte). Returns null for a blob that is too short, lacks the magic,
// has a count of 0 or less, or whose text does not parse or cannot be parsed safely.
std::unique_ptr<juce::XmlElement> parseStateBlob(const void* data, int sizeInBytes);
