#include "PatternTestHelpers.h"

#include <cstring>

using namespace patterntest;

namespace
{
juce::MemoryBlock blobWithText(const std::string& text, int32_t count)
{
    juce::MemoryBlock blob;
    blob.append("VC2!", 4);
    blob.append(&count, 4); // little-endian on every platform we build for
    blob.append(text.data(), text.size());
    blob.append("", 1);
    return blob;
}

juce::MemoryBlock blobWithText(const std::string& text)
{
    return blobWithText(text, static_cast<int32_t>(text.size()));
}

std::string deeplyNested(int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pelmarch>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    return text + "</Pelmarch>";
}
} // namespace

TEST_F(ProcessorTest, UnusableBlobsChangeNothing)
{
    setParameter("key", 7.0f);
    processor->setSeed(42);
    processor->barLocks[2] = true;
    processor->commitPattern({note(0, 40), note(8, 47)}, {}, {7, 1, 2, 2}, meta(2, 42, 3));
    const auto before = saveState(*processor);
    const int32_t revision = snapshotOf(*processor).meta.revision;

    juce::MemoryBlock wrongMagic = before;
    static_cast<char*>(wrongMagic.getData())[0] = 'X';
    juce::MemoryBlock truncatedToHeader = before;
    truncatedToHeader.setSize(8);
    const std::string otherRoot = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Other seed=\"5\"/>";
    const std::string pelmarch = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pelmarch seed=\"5\"/>";
    const std::string withDtd =
        "<?xml version=\"1.0\"?> <!DOCTYPE Pelmarch [<!ENTITY a \"&a;\">]><Pelmarch>&a;</Pelmarch>";

    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
    } cases[] = {
        {"8 bytes", truncatedToHeader},
        {"wrong magic", wrongMagic},
        {"count 0", blobWithText(pelmarch, 0)},
        {"negative count", blobWithText(pelmarch, -1)},
        {"unparsable text", blobWithText("<Pelmarch <<< >")},
        {"zero first text byte", blobWithText(std::string(1, '\0') + pelmarch)},
        {"other root type", blobWithText(otherRoot)},
        {"a DTD", blobWithText(withDtd)},
        {"nested 100000 deep", blobWithText(deeplyNested(100000))},
        {"malformed character reference",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\" a=\"&#x\"/>")},
        {"unknown named reference",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\" a=\"&nbsp;\"/>")},
        {"instruction inside an element",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\"><?x?> 1</Pelmarch>")},
    };
    for (const auto& c : cases)
    {
        processor->setStateInformation(c.blob.getData(), static_cast<int>(c.blob.getSize()));
        EXPECT_EQ(saveState(*processor), before) << c.name;
        EXPECT_EQ(snapshotOf(*processor).meta.revision, revision) << c.name;
        EXPECT_EQ(processor->currentSeed.load(), 42u) << c.name;
    }
    processor->setStateInformation(nullptr, 100);
    processor->setStateInformation(before.getData(), 0);
    EXPECT_EQ(saveState(*processor), before);
}

TEST_F(ProcessorTest, RootTypeIsMatchedWithoutRegardToCaseAndCountMayExceedTheBlob)
{
    // A count larger than the blob reads what is there.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PELMARCH seed=\"5\"/>";
    const auto blob = blobWithText(text, 1 << 30);
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(processor->currentSeed.load(), 5u);
    EXPECT_EQ(snapshotOf(*processor).meta.seed, 5u); // no PATTERN: regenerated from the seed
}

TEST_F(ProcessorTest, TextThatIsNotWellFormedUtf8IsIgnored)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pelmarch seed=\"9\" x=\"";
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"lone continuation byte", "\x80"}, {"overlong zero", "\xC0\x80"},
        {"surrogate", "\xED\xA0\x80"},      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"cut-off sequence", "\xE2\x82"},
    };
    for (const auto& c : cases)
    {
        const auto blob = blobWithText(head + c.bytes + "\"/>");
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_EQ(processor->currentSeed.load(), 0u) << c.name;
    }
    // Cut off at the very end of the blob, with no zero byte after it.
    const auto truncated = blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"9\"/>\xF0");
    processor->setStateInformation(truncated.getData(), static_cast<int>(truncated.getSize() - 1));
    EXPECT_EQ(processor->currentSeed.load(), 0u);

    const auto valid = blobWithText(head + "\xE2\x82\xAC \xF0\x9F\x8E\xB8\"/>");
    processor->setStateInformation(valid.getData(), static_cast<int>(valid.getSize()));
    EXPECT_EQ(processor->currentSeed.load(), 9u);
    EXPECT_EQ(processor->apvts.state.getProperty("x").toString(),
              juce::String::fromUTF8("\xE2\x82\xAC \xF0\x9F\x8E\xB8"));
}

TEST_F(ProcessorTest, CharacterReferencesAsJuceWritesThemAreRead)
{
    const auto blob = blobWithText(
        "<?xml version=\"1.0\"?> <Pelmarch seed=\"7\" a=\"x &amp; &lt;&gt;&quot;&apos;&#10;&#x41;\"/>");
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(processor->currentSeed.load(), 7u);
    EXPECT_EQ(processor->apvts.state.getProperty("a").toString(), "x & <>\"'\nA");
}
