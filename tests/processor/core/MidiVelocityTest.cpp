#include "MidiVelocity.h"

#include <gtest/gtest.h>

TEST(MidiVelocity, RoundsIntoOneTo127)
{
    struct VelocityCase
    {
        float velocity;
        int32_t midi;
    };
    // Zero would be a note-off, so silence and below play at 1.
    const VelocityCase cases[] = {{1.0f, 127}, {0.5f, 64},  {0.8f, 102}, {0.0f, 1},
                                  {-2.0f, 1},  {3.0f, 127}, {0.004f, 1}, {0.012f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(midiVelocity(c.velocity), c.midi) << c.velocity;
}
