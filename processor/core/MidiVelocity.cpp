/*
 * Scales a 0..1 velocity by 127, rounds it, and clamps the result to 1..127.
 */
#include "MidiVelocity.h"

#include <algorithm>
#include <cmath>

int32_t midiVelocity(float velocity)
{
    return static_cast<int32_t>(std::clamp(std::lroundf(velocity * 127.0f), 1L, 127L));
}
