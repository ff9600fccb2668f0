/*
 * Tiles the source bars across the target's bar count, carrying each note's position within its
 * bar and remapping pitches, then finalises the result.
 */
#include "SourceBarCycling.h"

#include "RemapNote.h"

#include <algorithm>

BasslineGen::Pattern cycleSourceBars(const BasslineGen::Pattern& source, const PatternContext& sourceContext,
                                     const PatternContext& target)
{
    constexpr int32_t kSteps = BasslineGen::kStepsPerBar;
    const int32_t sourceBars = std::max(sourceContext.bars, 1);

    BasslineGen::Pattern notes;
    notes.reserve(static_cast<size_t>(BasslineGen::kMaxBars * kSteps));
    for (int32_t bar = 0; bar < target.bars; ++bar)
    {
        const int32_t sourceBar = bar % sourceBars;
        for (const auto& note : source)
        {
            if (note.step < 0 || note.step / kSteps != sourceBar)
                continue;
            BasslineGen::BassNote copy = note;
            // E.g. with 2 source bars, target bar 3 takes source bar 1, and a note at offset s in
            // that bar lands at kSteps*3 + s.
            copy.step = kSteps * bar + note.step % kSteps;
            copy.pitch = pitchInContext(note.pitch, sourceContext, target);
            notes.push_back(copy);
        }
    }
    BasslineGen::finalisePattern(notes, target.bars);
    return notes;
}
