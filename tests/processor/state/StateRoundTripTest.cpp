/*
 * Saves a processor's state and restores it into a fresh processor the way a host does, through
 * saveState and setStateInformation. It then checks that the notes, provenance, source and the
 * settings outside the pattern come back. It also checks that a second save gives identical bytes
 * and how the blob is laid out. The fixture keeps the restored copy in its restored member, so the
 * reference that restoreIntoFreshProcessor returns stays valid for the rest of the test.
 */
#include "PatternTestHelpers.h"

#include <cstring>

using namespace patterntest;

namespace
{
// Key, scale, bars and octave, in the order the saved PATTERN and SOURCE list them.
const Context kLiveContext{2, 0, 2, 3};
const Context kSourceContext{0, 1, 1, 2};

// Both already finalised, so that a restore must give them back unchanged.
Pattern liveNotes()
{
    // The note at step 4 slides for 16 steps, exactly to the note at step 20; 0.123456789f checks
    // that a velocity with many digits survives the text form.
    return {note(0, 38, 0.75f, 3.5f), note(4, 45, 0.123456789f, 16.0f, true), note(20, 50, 1.0f, 2.0f)};
}

Pattern sourceNotes()
{
    // The source is one bar of 16 steps, so the slide from step 8 reaches step 0 of the next pass:
    // 16 + 0 - 8 = 8.
    return {note(0, 36, 0.5f, 1.0f), note(8, 43, 0.9f, 8.0f, true)};
}

class StateRoundTrip : public ProcessorTest
{
  protected:
    // Settings that travel outside the pattern: parameters, seed, locks, editor scale and bar locks.
    void setEverythingButThePattern()
    {
        setParameter("key", 2.0f);
        setParameter("scale", 0.0f);
        setParameter("baseOctave", 3.0f);
        setParameter("density", 0.73f);
        setParameter("genre", 6.0f);
        // The largest 32-bit seed, checked to come back unchanged.
        processor->setSeed(4294967295u);
        processor->setParamLocked("density", true);
        processor->setParamLocked("seed", false);
        processor->apvts.state.setProperty("editorScale", 1.25, nullptr);
        // Bars 0, 2 and 7 give the mask 1 + 4 + 128 = 0x85, checked after the restore.
        for (size_t bar : {0u, 2u, 7u})
            processor->barLocks[bar] = true;
    }

    TolvaneAudioProcessor& restoreIntoFreshProcessor()
    {
        const auto blob = saveState(*processor);
        restored = std::make_unique<TolvaneAudioProcessor>();
        // The blob is handed over as a pointer and an int byte count, as a host passes it.
        restored->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        return *restored;
    }

    std::unique_ptr<TolvaneAudioProcessor> restored;
};
} // namespace

TEST_F(StateRoundTrip, RestoresPatternProvenanceSourceAndSettings)
{
    setEverythingButThePattern();
    processor->commitPattern(liveNotes(), sourceNotes(), kLiveContext, meta(2, 0, 17, kSourceContext));

    TolvaneAudioProcessor& copy = restoreIntoFreshProcessor();
    const Snapshot before = snapshotOf(*processor);
    const Snapshot after = snapshotOf(copy);
    EXPECT_EQ(describe(after.notes), describe(before.notes));
    EXPECT_EQ(describe(after.source), describe(sourceNotes()));
    EXPECT_EQ(after.context, kLiveContext);
    EXPECT_EQ(after.meta.engine, 2);
    // Engine 2 with seed 0 is unseeded, which is why its source is kept.
    EXPECT_EQ(after.meta.seed, 0u);
    EXPECT_EQ(after.meta.lastTemplate, 17);
    EXPECT_EQ(after.meta.sourceContext, kSourceContext);
    EXPECT_TRUE(copy.patternDirty.load());

    EXPECT_EQ(barLockMask(copy), 0x85u);
    EXPECT_EQ(copy.currentSeed.load(), 4294967295u);
    EXPECT_TRUE(copy.isParamLocked("density"));
    EXPECT_FALSE(copy.isParamLocked("seed"));
    EXPECT_DOUBLE_EQ(static_cast<double>(copy.apvts.state.getProperty("editorScale")), 1.25);
    // Swing is never set, so it is compared at its default.
    for (const char* id : {"key", "scale", "baseOctave", "density", "genre", "swing"})
        EXPECT_EQ(copy.apvts.getRawParameterValue(id)->load(),
                  processor->apvts.getRawParameterValue(id)->load())
            << id;
}

TEST_F(StateRoundTrip, SeededPatternIsSavedWithoutSourceAndRestoredWithNone)
{
    // Engine 1 with seed 99 and no source context argument, so the source context is
    // default-constructed.
    processor->commitPattern(liveNotes(), {}, kLiveContext, meta(1, 99, 3));
    const auto xml = stateXml(*processor);
    ASSERT_NE(xml, nullptr);
    const auto* pattern = xml->getChildByName("PATTERN");
    ASSERT_NE(pattern, nullptr);
    // A seeded pattern's source is not written at all.
    EXPECT_EQ(pattern->getChildByName("SOURCE"), nullptr);

    const Snapshot after = snapshotOf(restoreIntoFreshProcessor());
    EXPECT_EQ(describe(after.notes), describe(liveNotes()));
    EXPECT_TRUE(after.source.empty());
    EXPECT_EQ(after.meta.engine, 1);
    EXPECT_EQ(after.meta.seed, 99u);
    EXPECT_EQ(after.meta.lastTemplate, 3);
    EXPECT_EQ(after.meta.sourceContext, Context{});
}

TEST_F(StateRoundTrip, UnseededPatternWithoutSourceComesBackWithItsNotesAsSource)
{
    // This is the same fallback as a SOURCE without usable notes: the live notes and live context
    // become the source.
    processor->commitPattern(liveNotes(), {}, kLiveContext, meta(2, 0, -1));
    const Snapshot after = snapshotOf(restoreIntoFreshProcessor());
    EXPECT_EQ(describe(after.source), describe(liveNotes()));
    EXPECT_EQ(after.meta.sourceContext, kLiveContext);
}

TEST_F(StateRoundTrip, SaveRestoreSaveGivesIdenticalBytes)
{
    setEverythingButThePattern();
    processor->commitPattern(liveNotes(), sourceNotes(), kLiveContext, meta(2, 0, 17, kSourceContext));
    const auto first = saveState(*processor);
    const auto second = saveState(restoreIntoFreshProcessor());
    // MemoryBlock equality compares the size and every byte.
    EXPECT_EQ(first, second);
}

TEST_F(StateRoundTrip, BlobLayoutIsJuceBinaryXmlWithPatternLast)
{
    processor->commitPattern(liveNotes(), sourceNotes(), kLiveContext, meta(2, 0, 17, kSourceContext));
    processor->barLocks[1] = true;
    // Saving into a larger block must leave it exactly as long as the blob.
    juce::MemoryBlock blob(100000, true);
    processor->getStateInformation(blob);

    const auto* bytes = static_cast<const uint8_t*>(blob.getData());
    ASSERT_GT(blob.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    // Bytes 4 to 7 hold the text length as a little-endian 32-bit count.
    const uint32_t count = static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
                           static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 24;
    // The 8 header bytes and the closing zero byte are outside the count, hence the size minus 9.
    EXPECT_EQ(count, blob.getSize() - 9);
    EXPECT_EQ(bytes[blob.getSize() - 1], 0);

    const std::string text(reinterpret_cast<const char*>(bytes) + 8, count);
    // The declaration and the root element Pelmarch share one line, and the whole text has no
    // newline.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pelmarch", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The attributes appear in this order; barLocks is 2 because only bar 1 is locked, 1 << 1.
    EXPECT_NE(
        text.find("<PATTERN version=\"2\" engine=\"2\" patternSeed=\"0\" key=\"2\" scale=\"0\" bars=\"2\" "
                  "octave=\"3\" barLocks=\"2\" lastTemplate=\"17\"><N s=\"0\" n=\"38\" v=\"0.75\" l=\"3.5\" "
                  "g=\"0\"/>"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("<SOURCE key=\"0\" scale=\"1\" bars=\"1\" octave=\"2\"><N s=\"0\" n=\"36\""),
              std::string::npos);
    // "</PATTERN></Pelmarch>" is 21 characters, so it must end the text exactly.
    EXPECT_EQ(text.find("</PATTERN></Pelmarch>"), text.size() - 21)
        << "PATTERN must be the root's last child";
    EXPECT_LT(text.rfind("<PARAM"), text.find("<PATTERN"));
}
