/*
 * Feeds setStateInformation blobs built by hand in the binary XML layout: the magic "VC2!", a
 * 32-bit text length, the text and a zero byte. Rejection tests record saveState, the pattern
 * revision and the seed beforehand, and check that a refused blob changed none of them. Each
 * restore that is accepted commits a pattern and so moves the revision on. Other tests check what
 * well-formed text yields: root matching, UTF-8 checks, character references, nesting limits and
 * element counts.
 */
#include "PatternTestHelpers.h"

#include <cstring>

using namespace patterntest;

namespace
{
// The count is a separate argument so that cases can claim a length the text does not have.
juce::MemoryBlock blobWithText(const std::string& text, int32_t count)
{
    juce::MemoryBlock blob;
    blob.append("VC2!", 4);
    blob.append(&count, 4); // little-endian on every platform we build for
    blob.append(text.data(), text.size());
    // This appends the terminating zero byte, which the count does not include.
    blob.append("", 1);
    return blob;
}

juce::MemoryBlock blobWithText(const std::string& text)
{
    return blobWithText(text, static_cast<int32_t>(text.size()));
}

// Depth 100000 gives 100000 unclosed <a> elements.
std::string deeplyNested(int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pelmarch>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    return text + "</Pelmarch>";
}

// A full eight-bar pattern without a seed, so that the state carries all 128 notes twice; finalised, so
// that a restore gives it back unchanged.
void commitFullPatternWithSource(TolvaneAudioProcessor& processor)
{
    // 128 steps are 16 per bar over 8 bars, one note per step, with pitches 36 to 59 and
    // velocities from 0.5 to 0.875.
    Pattern notes;
    for (int32_t step = 0; step < 128; ++step)
        notes.push_back(note(step, 36 + step % 24, 0.5f + static_cast<float>(step % 7) * 0.0625f, 1.0f));
    BasslineGen::finalisePattern(notes, 8);
    // The notes go in as both pattern and source, under context {3, 4, 8, 2}: key 3, scale 4, 8
    // bars, octave 2.
    processor.commitPattern(notes, notes, {3, 4, 8, 2}, meta(2, 0, 5, {3, 4, 8, 2}));
}

// The default state with children that only a later version or another writer would know.
std::unique_ptr<juce::XmlElement> stateWithExtraSiblings(TolvaneAudioProcessor& processor, int count)
{
    auto xml = stateXml(processor);
    for (int i = 0; i < count; ++i)
        xml->createNewChildElement("EXTRA")->setAttribute("i", i);
    return xml;
}

std::unique_ptr<juce::XmlElement> stateWithNestedChain(TolvaneAudioProcessor& processor, int depth)
{
    auto xml = stateXml(processor);
    juce::XmlElement* parent = xml.get();
    // The root is level 1, so depth d adds d − 1 EXTRA elements, which is the count that
    // WrittenStatesRestoreHoweverManyElementsTheyKeep expects.
    for (int level = 2; level <= depth; ++level)
        parent = parent->createNewChildElement("EXTRA");
    return xml;
}

int extraElementCount(const juce::ValueTree& tree)
{
    // The count recurses through the whole tree, so nested chains and siblings are counted alike.
    int count = tree.hasType("EXTRA") ? 1 : 0;
    for (const auto& child : tree)
        count += extraElementCount(child);
    return count;
}
} // namespace

TEST_F(ProcessorTest, UnusableBlobsChangeNothing)
{
    // The key, seed, bar lock and pattern all differ from the defaults, so any partial restore
    // would show up in saveState.
    setParameter("key", 7.0f);
    processor->setSeed(42);
    processor->barLocks[2] = true;
    processor->commitPattern({note(0, 40), note(8, 47)}, {}, {7, 1, 2, 2}, meta(2, 42, 3));
    const auto before = saveState(*processor);
    const int32_t revision = snapshotOf(*processor).meta.revision;

    juce::MemoryBlock wrongMagic = before;
    static_cast<char*>(wrongMagic.getData())[0] = 'X';
    juce::MemoryBlock truncatedToHeader = before;
    // Eight bytes keep only the magic and the count, with no text.
    truncatedToHeader.setSize(8);
    const std::string otherRoot = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Other seed=\"5\"/>";
    const std::string pelmarch = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pelmarch seed=\"5\"/>";
    // The entity refers to itself, so any expansion of it would never end.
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
        {"reference beyond Unicode",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\" a=\"&#xFFFFFF;\"/>")},
        {"reference just beyond Unicode",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\" a=\"&#1114112;\"/>")},
        {"reference to a high surrogate",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\" a=\"&#xD800;\"/>")},
        {"reference to a low surrogate",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\" a=\"&#57343;\"/>")},
        {"repeated attribute",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\"><PATTERN n=\"1\" n=\"2\"/></Pelmarch>")},
        {"unquoted attribute", blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=5/>")},
        {"unknown named reference",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\" a=\"&nbsp;\"/>")},
        {"instruction inside an element",
         blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"5\"><?x?> 1</Pelmarch>")},
    };
    for (const auto& c : cases)
    {
        // Every case is compared with the same before, so one accepted case would also fail every
        // case after it.
        processor->setStateInformation(c.blob.getData(), static_cast<int>(c.blob.getSize()));
        EXPECT_EQ(saveState(*processor), before) << c.name;
        EXPECT_EQ(snapshotOf(*processor).meta.revision, revision) << c.name;
        EXPECT_EQ(processor->currentSeed.load(), 42u) << c.name;
    }
    // A null pointer and a zero size must both leave the state as it was.
    processor->setStateInformation(nullptr, 100);
    processor->setStateInformation(before.getData(), 0);
    EXPECT_EQ(saveState(*processor), before);
}

TEST_F(ProcessorTest, RootTypeIsMatchedWithoutRegardToCase)
{
    const auto blob = blobWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PELMARCH seed=\"5\"/>");
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(processor->currentSeed.load(), 5u);
    // With no PATTERN child, the pattern is generated again from the restored seed, so its meta
    // carries seed 5.
    EXPECT_EQ(snapshotOf(*processor).meta.seed, 5u); // no PATTERN: regenerated from the seed
}

TEST_F(ProcessorTest, TextThatIsNotWellFormedUtf8IsIgnored)
{
    // The attribute is left open, so each case's bytes land inside an attribute value.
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
        // The seed stays 0 because no case is taken and a fresh processor starts at seed 0.
        EXPECT_EQ(processor->currentSeed.load(), 0u) << c.name;
    }
    // Cut off at the very end of the blob, with no zero byte after it.
    const auto truncated = blobWithText("<?xml version=\"1.0\"?> <Pelmarch seed=\"9\"/>\xF0");
    // Size minus 1 drops the zero byte, so the blob ends on 0xF0, the lead byte of a four-byte
    // sequence.
    processor->setStateInformation(truncated.getData(), static_cast<int>(truncated.getSize() - 1));
    EXPECT_EQ(processor->currentSeed.load(), 0u);

    // A three-byte and a four-byte sequence, both well-formed, must be kept byte for byte.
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

TEST_F(ProcessorTest, BlobsCutShortOrWithoutTheirZeroByteChangeNothing)
{
    setParameter("key", 4.0f);
    setParameter("density", 0.9f);
    processor->setSeed(77);
    processor->barLocks[5] = true;
    commitFullPatternWithSource(*processor);
    const auto before = saveState(*processor);
    const int size = static_cast<int>(before.getSize());
    const int32_t revision = snapshotOf(*processor).meta.revision;

    // A cut inside the root's attributes or closing tags still parses; none of them may be taken. Every
    // restore that is taken commits a pattern, which moves the revision on.
    for (int length = 0; length < size; ++length)
    {
        // Every prefix shorter than the whole blob must be refused; the ASSERT stops at the first
        // length that is taken.
        processor->setStateInformation(before.getData(), length);
        ASSERT_EQ(snapshotOf(*processor).meta.revision, revision) << "cut to " << length << " of " << size;
    }
    EXPECT_EQ(saveState(*processor), before);

    juce::MemoryBlock lastByteSet = before;
    // A space replaces the terminating zero byte.
    static_cast<char*>(lastByteSet.getData())[size - 1] = ' ';
    juce::MemoryBlock countTooLarge = before;
    // Byte 4 is the low byte of the little-endian count, so the count claims one byte more than
    // the text holds.
    static_cast<uint8_t*>(countTooLarge.getData())[4] += 1;
    for (const auto* blob : {&lastByteSet, &countTooLarge})
    {
        processor->setStateInformation(blob->getData(), size);
        EXPECT_EQ(snapshotOf(*processor).meta.revision, revision);
    }
}

TEST_F(ProcessorTest, WrittenStatesRestoreHoweverManyElementsTheyKeep)
{
    const struct
    {
        const char* name;
        std::unique_ptr<juce::XmlElement> xml;
        int extraElements;
    } cases[] = {
        {"900 extra siblings", stateWithExtraSiblings(*processor, 900), 900},
        {"3000 extra siblings", stateWithExtraSiblings(*processor, 3000), 3000},
        {"nested as deep as allowed", stateWithNestedChain(*processor, kMaxStateNestingDepth),
         kMaxStateNestingDepth - 1},
    };
    for (const auto& c : cases)
    {
        // Restored by one instance, given a pattern and written back, then opened by another.
        TolvaneAudioProcessor first;
        // Restore into one instance, commit a pattern and save, then open the result in a second
        // instance, so the extra elements must survive a full round trip.
        restoreXml(first, *c.xml);
        commitFullPatternWithSource(first);
        const auto blob = saveState(first);

        TolvaneAudioProcessor second;
        second.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_EQ(extraElementCount(second.apvts.state), c.extraElements) << c.name;
        EXPECT_EQ(snapshotOf(second).notes.size(), 128u) << c.name;
        // A byte-identical save shows that the second instance kept everything it read.
        EXPECT_EQ(saveState(second), blob) << c.name;
    }

    const auto before = saveState(*processor);
    // One level past kMaxStateNestingDepth is refused, and the state stays as before.
    restoreXml(*processor, *stateWithNestedChain(*processor, kMaxStateNestingDepth + 1));
    EXPECT_EQ(saveState(*processor), before) << "one level deeper than allowed";
}

TEST_F(ProcessorTest, NestingIsFollowedThroughCommentsSectionsAndQuotedValues)
{
    // None of these markup characters opens or closes an element.
    const auto blob =
        blobWithText("<?xml version=\"1.0\"?> <!-- <a> --> <Pelmarch seed=\"5\" a='/>' b=\"<x>\">"
                     "<!-- </Pelmarch> --><E><![CDATA[</E></Pelmarch>]]></E><F/></Pelmarch>");
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(processor->currentSeed.load(), 5u);
    EXPECT_EQ(processor->apvts.state.getProperty("a").toString(), "/>");
    // F comes after E's CDATA, so finding it shows that parsing went on past the markup inside it.
    EXPECT_TRUE(processor->apvts.state.getChildWithName("F").isValid());
}
