/*
 * Checks PlayedStarts, which records how far steps have been played so each start sounds once.
 * restart sets a fresh play point under a swing offset, playedUntil moves it on, and firstUnplayed
 * gives the next even or odd step still due.
 */
#include "PlayedStarts.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kFullSwing = 0.66;

struct BoundCase
{
    const char* name;
    double from;  // a fresh start here...
    double until; // ...played until here
    double swing;
    double firstEven;
    double firstOdd;
};

TEST(PlayedStarts, AStartCountsAsPlayedOnceThePlayPointPassedIt)
{
    // With full swing, odd step 41 starts at 41.66, so it is still due at 41.5 and counts as
    // played at 41.7.
    const BoundCase cases[] = {
        {"a fresh start skips what lies before it", 40.5, 40.5, 0.0, 42.0, 41.0},
        {"a start exactly on the play point is due", 41.0, 41.0, 0.0, 42.0, 41.0},
        {"a swung start not yet reached is due", 40.5, 41.5, kFullSwing, 42.0, 41.0},
        {"a swung start passed is played", 40.5, 41.7, kFullSwing, 42.0, 43.0},
        {"negative steps keep their parity", -3.5, -3.5, 0.0, -2.0, -3.0},
    };
    for (const auto& c : cases)
    {
        PlayedStarts played;
        played.restart(c.from, c.swing);
        played.playedUntil(c.until, c.swing);
        EXPECT_EQ(played.firstUnplayed(false), c.firstEven) << c.name;
        EXPECT_EQ(played.firstUnplayed(true), c.firstOdd) << c.name;
    }
}

TEST(PlayedStarts, WhatWasPlayedStaysPlayedWhenSwingMovesItsStartAheadUntilARestart)
{
    PlayedStarts played;
    played.restart(40.5, 0.0);
    played.playedUntil(41.2, 0.0); // step 41 played unswung
    // Swing now puts step 41 at 41.66, beyond 41.5, yet it was played unswung, so the next odd
    // start due stays 43.
    played.playedUntil(41.5, kFullSwing);
    EXPECT_EQ(played.firstUnplayed(true), 43.0);

    played.restart(41.5, kFullSwing);
    EXPECT_EQ(played.firstUnplayed(true), 41.0);
}
} // namespace
