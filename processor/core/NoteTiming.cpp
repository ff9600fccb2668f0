/*
 * Places pattern notes in steps. Swing delays the odd steps. Each note ends at 95% of its written
 * length or just before the next start, whichever comes first, and a slide to another pitch runs a
 * little past the next start.
 */
#include "NoteTiming.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSlideOverlapSteps = 0.12;
constexpr double kGapBeforeNextSteps = 0.04;
constexpr double kSoundingFraction = 0.95;
constexpr double kMinimumDurationSteps = 0.05;
constexpr float kMaxSwingSteps = 0.66f;

double startOf(const BasslineGen::BassNote& note, double swingOffset)
{
    // Only odd steps shift: with an offset of 0.33, step 3 starts at 3.33 and step 4 stays at 4.
    return note.step + ((note.step & 1) != 0 ? swingOffset : 0.0);
}
} // namespace

double loopLengthSteps(int32_t bars)
{
    return static_cast<double>(BasslineGen::kStepsPerBar * std::clamp(bars, 1, BasslineGen::kMaxBars));
}

double swingOffsetSteps(const std::atomic<float>* rawSwing)
{
    if (rawSwing == nullptr)
        return 0.0;
    const float swing = rawSwing->load();
    if (!std::isfinite(swing))
        return 0.0;
    return static_cast<double>(std::clamp(swing, 0.0f, 1.0f) * kMaxSwingSteps);
}

NoteSpan noteTiming(const BasslineGen::Pattern& notes, std::size_t index, double loopSteps,
                    double swingOffset)
{
    const auto& note = notes[index];
    const double start = startOf(note, swingOffset);
    const double writtenLength =
        (std::isfinite(note.length) && note.length > 0.0f) ? static_cast<double>(note.length) : 1.0;

    double end = 0.0;
    if (notes.size() >= 2)
    {
        const std::size_t next = (index + 1) % notes.size();
        // When the next index wraps to an earlier note, that note starts in the following pass,
        // hence the added loop length.
        const double nextStart = startOf(notes[next], swingOffset) + (next <= index ? loopSteps : 0.0);
        if (note.slide && notes[next].pitch != note.pitch)
            end = nextStart + kSlideOverlapSteps;
        else
            end = std::min(nextStart - kGapBeforeNextSteps, start + kSoundingFraction * writtenLength);
    }
    else
    {
        end = std::min(start + loopSteps - kGapBeforeNextSteps, start + kSoundingFraction * writtenLength);
    }
    // Every note lasts at least 0.05 steps, even when another note starts at the same step and
    // leaves no room.
    return {start, std::max(start + kMinimumDurationSteps, end) - start};
}
