/*
 * Keeps, for even and odd steps, the first unswung step whose note has not started yet: restart
 * sets both bounds afresh, while playedUntil only moves them forward, so no note is counted twice.
 */
#include "PlayedStarts.h"

#include <algorithm>
#include <cmath>

namespace
{
// The first whole step of the given parity whose note starts at or after `position`.
double firstStepStartingFrom(double position, bool odd, double swingOffset)
{
    // Rounds up on the unswung scale, then whole pairs of steps correct it; e.g. position 3.2,
    // odd, swing 0.3 gives step 3, which starts at 3.3.
    double step = std::ceil(position - (odd ? swingOffset : 0.0));
    if ((std::fmod(std::abs(step), 2.0) == 1.0) != odd)
        step += 1.0;
    while (PlayedStarts::startOf(step - 2.0, odd, swingOffset) >= position)
        step -= 2.0;
    while (PlayedStarts::startOf(step, odd, swingOffset) < position)
        step += 2.0;
    return step;
}
} // namespace

void PlayedStarts::restart(double from, double swingOffset)
{
    evenBound = firstStepStartingFrom(from, false, swingOffset);
    oddBound = firstStepStartingFrom(from, true, swingOffset);
}

void PlayedStarts::playedUntil(double end, double swingOffset)
{
    evenBound = std::max(evenBound, firstStepStartingFrom(end, false, swingOffset));
    oddBound = std::max(oddBound, firstStepStartingFrom(end, true, swingOffset));
}
