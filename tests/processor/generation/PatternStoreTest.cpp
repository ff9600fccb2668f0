/*
 * Checks the processor's pattern store through commitPattern and copyPattern. A commit swaps in
 * the notes, the source notes, the context and the meta together, sets patternDirty and gives the
 * meta a revision the store counts itself, starting at 1 and ignoring the one the writer passed. A
 * commit whose expected revision is stale is refused and changes nothing. A commit takes over the
 * moved-in buffers without allocating. A copy grows its output buffers when they are too small and
 * otherwise reuses them.
 */
#include "AllocationCounter.h"
#include "RendererFixture.h"

namespace
{
// Passes i = 0 to count - 1 to makeNote, each with the same pitch, so rampOf(3, 40) makes three
// notes that differ only in their first argument.
BasslineGen::Pattern rampOf(size_t count, int32_t pitch)
{
    BasslineGen::Pattern notes;
    for (size_t i = 0; i < count; ++i)
        notes.push_back(makeNote(static_cast<int32_t>(i), pitch));
    return notes;
}

TolvaneAudioProcessor::PatternMeta metaOf(int32_t engine, uint32_t seed, int32_t lastTemplate)
{
    TolvaneAudioProcessor::PatternMeta meta;
    meta.engine = engine;
    meta.seed = seed;
    meta.lastTemplate = lastTemplate;
    return meta;
}
} // namespace

TEST_F(ProcessorTest, CommitSwapsEverythingInAndCountsTheRevision)
{
    TolvaneAudioProcessor::PatternContext context{3, 0, 4, 1};
    auto meta = metaOf(2, 77, 5);
    meta.sourceContext = {1, 2, 1, 3};
    meta.revision = 40; // a writer's stale revision never leaks into the store
    EXPECT_TRUE(processor->commitPattern(rampOf(3, 40), rampOf(2, 41), context, meta));

    BasslineGen::Pattern notes;
    BasslineGen::Pattern source;
    TolvaneAudioProcessor::PatternContext copiedContext;
    TolvaneAudioProcessor::PatternMeta copiedMeta;
    processor->copyPattern(notes, &copiedContext, &copiedMeta, &source);
    EXPECT_TRUE(samePattern(notes, rampOf(3, 40)));
    EXPECT_TRUE(samePattern(source, rampOf(2, 41)));
    EXPECT_EQ(copiedContext, context);
    EXPECT_EQ(copiedMeta.engine, 2);
    EXPECT_EQ(copiedMeta.seed, 77u);
    EXPECT_EQ(copiedMeta.lastTemplate, 5);
    EXPECT_EQ(copiedMeta.sourceContext, meta.sourceContext);
    // After the first commit the revision is 1, not the 40 the writer set.
    EXPECT_EQ(copiedMeta.revision, 1);
    EXPECT_TRUE(processor->patternDirty.load());

    processor->commitPattern(rampOf(1, 50), {}, context, meta);
    processor->copyPattern(notes, nullptr, &copiedMeta);
    // The second commit on the same store moves the revision from 1 to 2, and its empty source
    // braces are accepted.
    EXPECT_EQ(copiedMeta.revision, 2);
}

TEST_F(ProcessorTest, CommitWithAStaleRevisionChangesNothing)
{
    processor->commitPattern(rampOf(2, 40), {}, {}, metaOf(2, 9, 1));
    // Clearing the flag lets the test see that the refused commit does not set it again.
    processor->patternDirty = false;

    // The last argument is the revision the writer expects; the store holds 1, so 0 is stale and
    // the commit returns false.
    EXPECT_FALSE(processor->commitPattern(rampOf(5, 60), {}, {}, metaOf(1, 3, 2), 0));
    BasslineGen::Pattern notes;
    TolvaneAudioProcessor::PatternMeta meta;
    processor->copyPattern(notes, nullptr, &meta);
    EXPECT_TRUE(samePattern(notes, rampOf(2, 40)));
    EXPECT_EQ(meta.seed, 9u);
    EXPECT_EQ(meta.revision, 1);
    EXPECT_FALSE(processor->patternDirty.load());

    // Expecting 1 matches the stored revision, so this commit goes through and raises the revision
    // to 2.
    EXPECT_TRUE(processor->commitPattern(rampOf(5, 60), {}, {}, metaOf(1, 3, 2), 1));
    processor->copyPattern(notes, nullptr, &meta);
    EXPECT_TRUE(samePattern(notes, rampOf(5, 60)));
    EXPECT_EQ(meta.revision, 2);
}

TEST_F(ProcessorTest, CommitAllocatesNothingAndFreesTheReplacedBuffers)
{
    processor->commitPattern(rampOf(4, 40), rampOf(4, 41), {}, {});
    auto notes = rampOf(8, 50);
    auto source = rampOf(8, 51);
    AllocationCounter::reset();
    {
        // Allocations and frees are counted only while this guard is in scope, so building the
        // 8-note ramps above is not counted.
        const AllocationCounter::Armed counting;
        processor->commitPattern(std::move(notes), std::move(source), {}, {});
    }
    EXPECT_EQ(AllocationCounter::allocations(), 0);
    // The two frees are the 4-note buffers that were replaced; the moved-in 8-note buffers are
    // used as they are.
    EXPECT_EQ(AllocationCounter::frees(), 2);
}

TEST_F(ProcessorTest, CopyGrowsItsBuffersForSequencesBeyondAFinalisedPattern)
{
    processor->commitPattern(rampOf(300, 40), rampOf(700, 41), {}, {});
    BasslineGen::Pattern notes;
    BasslineGen::Pattern source;
    processor->copyPattern(notes, nullptr, nullptr, &source);
    EXPECT_TRUE(samePattern(notes, rampOf(300, 40)));
    EXPECT_TRUE(samePattern(source, rampOf(700, 41)));
}

TEST_F(ProcessorTest, CopyWithoutOptionalOutputsCopiesOnlyTheNotesIntoAReusedBuffer)
{
    processor->commitPattern(rampOf(6, 40), rampOf(3, 41), {}, {});
    BasslineGen::Pattern notes = rampOf(200, 30);
    const auto* buffer = notes.data();
    processor->copyPattern(notes);
    EXPECT_TRUE(samePattern(notes, rampOf(6, 40)));
    // The 200-note buffer already has room for 6 notes, so the copy writes into it without
    // reallocating.
    EXPECT_EQ(notes.data(), buffer);

    BasslineGen::Pattern empty;
    processor->commitPattern({}, {}, {}, {});
    processor->copyPattern(empty);
    EXPECT_TRUE(empty.empty());
    // Even an empty pattern leaves the output buffer with room for at least 128 notes.
    EXPECT_GE(empty.capacity(), 128u);
}
