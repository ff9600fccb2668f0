/*
 * Keeps the live and source patterns behind a spin lock shared with the audio thread. Readers copy
 * out through copyPattern into buffers reserved beforehand, retrying with larger buffers until the
 * stored patterns fit. Writers hand commitPattern fully built buffers to swap in. Either way,
 * nothing is allocated or freed while the lock is held.
 */
#include "PluginProcessor.h"

namespace
{
// Every finalised pattern fits: 8 bars of 16 steps.
constexpr size_t kSnapshotCapacity = BasslineGen::kMaxBars * BasslineGen::kStepsPerBar;

// Empties the buffer and, when its capacity is below one full pattern, replaces it with one that
// has that capacity; the old storage is freed here, outside any lock.
void prepareSnapshotBuffer(BasslineGen::Pattern& buffer)
{
    buffer.clear();
    if (buffer.capacity() < kSnapshotCapacity)
    {
        BasslineGen::Pattern fresh;
        fresh.reserve(kSnapshotCapacity);
        buffer.swap(fresh);
    }
}

void growSnapshotBuffer(BasslineGen::Pattern& buffer)
{
    // After prepareSnapshotBuffer the capacity is at least kSnapshotCapacity, so this doubling
    // never starts from zero.
    buffer.reserve(buffer.capacity() * 2);
}

void releaseBuffer(BasslineGen::Pattern& buffer)
{
    // Swapping with an empty vector frees the storage, which clear() would keep.
    BasslineGen::Pattern().swap(buffer);
}
} // namespace

void TolvaneAudioProcessor::copyPattern(BasslineGen::Pattern& notes, PatternContext* context,
                                        PatternMeta* meta, BasslineGen::Pattern* source) const
{
    prepareSnapshotBuffer(notes);
    if (source != nullptr)
        prepareSnapshotBuffer(*source);

    for (;;)
    {
        {
            const juce::SpinLock::ScopedLockType lock(patternLock);
            // assign within the existing capacity does not reallocate, so the copies below
            // allocate nothing under the lock.
            const bool fits = livePattern.size() <= notes.capacity() &&
                              (source == nullptr || sourcePattern.size() <= source->capacity());
            if (fits)
            {
                notes.assign(livePattern.begin(), livePattern.end());
                if (context != nullptr)
                    *context = liveContext;
                if (meta != nullptr)
                    *meta = patternMeta;
                if (source != nullptr)
                    source->assign(sourcePattern.begin(), sourcePattern.end());
                return;
            }
        }
        // Grown outside the lock so that the audio thread never waits on an allocation.
        growSnapshotBuffer(notes);
        if (source != nullptr)
            growSnapshotBuffer(*source);
    }
}

bool TolvaneAudioProcessor::commitPattern(BasslineGen::Pattern notes, BasslineGen::Pattern source,
                                          const PatternContext& context, const PatternMeta& meta,
                                          std::optional<int32_t> expectedRevision)
{
    bool committed = false;
    {
        const juce::SpinLock::ScopedLockType lock(patternLock);
        // With no expected revision the commit is unconditional.
        if (!expectedRevision.has_value() || *expectedRevision == patternMeta.revision)
        {
            livePattern.swap(notes);
            sourcePattern.swap(source);
            liveContext = context;
            // The new revision is taken before meta is overwritten: a stored 4 becomes 5.
            const int32_t revision = patternMeta.revision + 1;
            patternMeta = meta;
            patternMeta.revision = revision;
            committed = true;
        }
    }
    if (committed)
        patternDirty = true;
    // After the swap these hold the replaced buffers.
    releaseBuffer(notes);
    releaseBuffer(source);
    return committed;
}
