#pragma once

#include <cstddef>

// True when the bytes hold a value tree in JUCE's binary form (juce::ValueTree::writeToStream) that is plain:
// an ASCII type, properties with ASCII names whose values are numbers, booleans or ASCII texts, and no
// children, each of its sizes and counts within the bytes. JUCE's reader trusts the counts it reads (it
// allocates and loops by them), and builds its texts from bytes it does not check: only such a tree is safe
// to hand it from untrusted data. Bytes after the tree are not looked at.
bool isPlainValueTreeData(const void* data, size_t size);
