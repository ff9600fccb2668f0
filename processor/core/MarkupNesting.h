#pragma once

// True when the elements of an XML text nest no deeper than maxDepth (the root element counts as 1) and
// the text holds only markup whose nesting this scan follows the way JUCE's parser does: comments,
// CDATA sections, instructions before the root element, and tags whose attributes are all quoted.
// Anything else (an instruction inside the root, a tag with unquoted or malformed attributes) gives
// false. Only the text up to the end of the root element counts, as only that much is parsed.
bool nestingStaysWithin(const char* text, int maxDepth);
