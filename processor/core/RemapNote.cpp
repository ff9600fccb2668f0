/*
 * Splits a pitch into octave and semitone above the source root, finds the source scale degree at
 * or below it, and rebuilds it on the target root with the matching target interval.
 */
#include "RemapNote.h"

#include "PatternModel.h"
#include "PitchArithmetic.h"

#include <cstdlib>

namespace
{
// Of equal distances the first interval wins.
int32_t nearestInterval(const BasslineGen::ScaleIntervals& intervals, int32_t wanted)
{
    int32_t best = intervals[0];
    for (const int32_t interval : intervals)
        if (std::abs(interval - wanted) < std::abs(best - wanted))
            best = interval;
    return best;
}
} // namespace

int32_t remapNote(int32_t pitch, int32_t sourceKey, int32_t sourceScale, int32_t sourceOctave,
                  int32_t targetKey, int32_t targetScale, int32_t targetOctave)
{
    const int32_t rel = pitch - BasslineGen::rootPitch(sourceKey, sourceOctave);
    // floorDiv puts pitches below the root in a lower octave: rel -1 gives octave -1, semitone 11.
    const int32_t octave = floorDiv(rel, 12);
    const int32_t semitone = rel - 12 * octave;

    const auto source = BasslineGen::scaleIntervals(static_cast<BasslineGen::ScaleType>(sourceScale));
    const auto target = BasslineGen::scaleIntervals(static_cast<BasslineGen::ScaleType>(targetScale));

    std::size_t degree = 0;
    for (std::size_t i = 0; i < source.size(); ++i)
        if (source[i] <= semitone)
            degree = i;

    // Scales of equal size map degree to degree; otherwise the target interval nearest the source
    // one is taken, the earlier on a tie.
    const int32_t interval =
        source.size() == target.size() ? target[degree] : nearestInterval(target, source[degree]);
    return BasslineGen::foldIntoPitchRange(BasslineGen::rootPitch(targetKey, targetOctave + octave) +
                                           interval);
}

int32_t pitchInContext(int32_t pitch, const PatternContext& from, const PatternContext& to)
{
    // An identical context returns the pitch untouched, so notes outside the scale survive.
    if (from.key == to.key && from.scale == to.scale && from.octave == to.octave)
        return pitch;
    return remapNote(pitch, from.key, from.scale, from.octave, to.key, to.scale, to.octave);
}
