/*
 * Checks isPlainValueTreeData, which accepts a value tree's bytes only if they have a type name
 * and no children. Each property also needs a nonempty ASCII name and a plain value whose size
 * matches its kind. Every count must fit in the bytes given, and bytes after the tree are allowed.
 */
#include "PlainValueTree.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace std::string_literals;

// The tree JUCE's VST3 wrapper writes after a plug-in's state: type, one property, no children.
std::string tree(const std::string& properties, const std::string& children = "\x00"s)
{
    // Type and property names end in a zero byte; the children part defaults to "\x00"s, and the s
    // suffix is what keeps that lone zero byte in the string.
    return "JUCEPrivateData\0"s + properties + children;
}
} // namespace

TEST(PlainValueTree, OnlyPlainTreesWhoseCountsFitTheBytesPass)
{
    // Each count is a length byte followed by that many bytes, so \x01\x01 reads as 1 and
    // \x04\xff\xff\xff\x7f as 2^31 − 1.
    const std::string bypassOff = "\x01\x01"s + "Bypass\0"s + "\x01\x01\x03"s;
    const struct
    {
        const char* name;
        std::string bytes;
        bool plain;
    } cases[] = {
        {"the wrapper's own", tree(bypassOff), true},
        {"bytes after it", tree(bypassOff) + "\xff\xff"s, true},
        {"no properties", tree("\x00"s), true},
        {"every plain kind",
         tree("\x01\x05"s + "i\0"s + "\x01\x05\x01\x01\x02\x03\x04"s + "d\0"s + "\x01\x09\x04"s +
              std::string(8, '\x01') + "l\0"s + "\x01\x09\x06"s + std::string(8, '\x02') + "t\0"s +
              "\x01\x04\x05"s + "ab\0"s + "v\0"s + "\x00"s),
         true},
        {"a property count beyond the bytes", tree("\x04\xff\xff\xff\x7f"s + "Bypass\0"s + "\x01\x01\x03"s),
         false},
        {"a negative property count", tree("\x81\x01"s + "Bypass\0"s + "\x01\x01\x03"s), false},
        {"a count of more than four bytes", tree("\x05\x01\x00\x00\x00\x00"s), false},
        {"a child", tree(bypassOff, "\x01\x01"s + "CHILD\0\x00\x00"s), false},
        {"a child count of 2^31 - 1", tree(bypassOff, "\x04\xff\xff\xff\x7f"s), false},
        {"a binary value of 2 GB", tree("\x01\x01"s + "Bypass\0"s + "\x04\xff\xff\xff\x7f\x08"s), false},
        {"an array value", tree("\x01\x01"s + "Bypass\0"s + "\x01\x05\x07\x04\xff\xff\xff\x7f"s), false},
        {"an integer of the wrong size", tree("\x01\x01"s + "Bypass\0"s + "\x01\x09\x01\x01\x02\x03\x04"s),
         false},
        {"a text longer than its size", tree("\x01\x01"s + "Bypass\0"s + "\x01\x03\x05"s + "abc\0"s), false},
        {"a text beyond the bytes", tree("\x01\x01"s + "Bypass\0"s + "\x04\xff\xff\xff\x7f\x05"s + "ab"s, ""),
         false},
        {"a name that is not ASCII", tree("\x01\x01"s + "By\xc3pass\0"s + "\x01\x01\x03"s), false},
        {"an empty name", tree("\x01\x01"s + "\0"s + "\x01\x01\x03"s), false},
        {"no type", "\0\x00\x00"s, false},
        {"cut short", tree(bypassOff, ""), false},
        {"empty", "", false},
    };
    // The bytes hold zeros that a C string would stop at, so the pointer and size are passed
    // together.
    for (const auto& c : cases)
        EXPECT_EQ(isPlainValueTreeData(c.bytes.data(), c.bytes.size()), c.plain) << c.name;
}
