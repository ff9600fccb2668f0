#pragma once

#include <string_view>

// The text form in which JUCE keeps a block of bytes (juce::MemoryBlock::toBase64Encoding): the byte count
// in decimal, a dot, then six bits to a character of JUCE's own alphabet. JUCE's decoder allocates whatever
// the count claims before it reads a character, and throws when it cannot: a negative, huge or missing count
// takes the host down. True only for a text of exactly that form whose characters hold the count's bytes,
// so that decoding it allocates no more than the text itself describes. The text ends at its first zero
// byte, as it does for JUCE.
bool isDecodableBlockText(std::string_view text);
