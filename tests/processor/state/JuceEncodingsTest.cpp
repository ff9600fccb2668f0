// The checks in front of JUCE's decoders pass everything JUCE itself writes.
#include "BlockText.h"
#include "PlainValueTree.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

// For sizes 0 to 100, JUCE writes "<byteCount>.<data>", and the check must accept each one. The
// same data behind a count one or two higher claims more bytes than the data holds, so it must be
// rejected.
TEST(JuceEncodings, EveryBlockTextJuceWritesIsDecodableAndAnotherCountIsNot)
{
    for (size_t size = 0; size <= 100; ++size)
    {
        juce::MemoryBlock block(size);
        for (size_t i = 0; i < size; ++i)
            block[i] = static_cast<char>(i * 37 + 11);
        const juce::String text = block.toBase64Encoding();
        EXPECT_TRUE(isDecodableBlockText(text.toRawUTF8())) << text;

        // Passing true keeps the dot, so data starts with "." and only the count in front of it
        // changes.
        const juce::String data = text.fromFirstOccurrenceOf(".", true, false);
        for (const size_t other : {size + 1, size + 2})
            EXPECT_FALSE(isDecodableBlockText((juce::String(other) + data).toRawUTF8())) << other << data;
    }
}

// A tree is plain when its properties are bool, int, int64, double, string or void and it has no
// children. An empty tree counts as plain, while one child, an array value or a binary value makes
// it not plain.
TEST(JuceEncodings, TreesJuceWritesArePlainOnlyWithPlainValuesAndNoChildren)
{
    juce::ValueTree plain("JUCEPrivateData");
    plain.setProperty("Bypass", true, nullptr);
    plain.setProperty("off", false, nullptr);
    plain.setProperty("int", -123456, nullptr);
    plain.setProperty("int64", static_cast<juce::int64>(1) << 40, nullptr);
    plain.setProperty("double", 0.25, nullptr);
    plain.setProperty("text", "some text", nullptr);
    plain.setProperty("empty", juce::var(), nullptr);

    juce::ValueTree withChild = plain.createCopy();
    withChild.appendChild(juce::ValueTree("CHILD"), nullptr);
    juce::ValueTree withArray("JUCEPrivateData");
    withArray.setProperty("list", juce::Array<juce::var>{1, 2}, nullptr);
    juce::ValueTree withBinary("JUCEPrivateData");
    withBinary.setProperty("data", juce::MemoryBlock(4), nullptr);

    for (const auto& [tree, isPlain] : {std::pair{plain, true},
                                        {juce::ValueTree("JUCEPrivateData"), true},
                                        {withChild, false},
                                        {withArray, false},
                                        {withBinary, false}})
    {
        juce::MemoryOutputStream bytes;
        tree.writeToStream(bytes);
        EXPECT_EQ(isPlainValueTreeData(bytes.getData(), bytes.getDataSize()), isPlain) << tree.toXmlString();
    }
}
