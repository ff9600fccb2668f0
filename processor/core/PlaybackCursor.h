#pragma once

// The stretch of the host's timeline, in steps, whose note starts one block plays.
struct BlockWindow
{
    double hostStart; // the block's first sample, as the host reports it
    double begin;     // inclusive
    double end;       // exclusive; never before begin
};

// Lets consecutive blocks tile the timeline, so that every note start falls in exactly one block even
// when a start lies on a block boundary or the host rounds or jitters its position: a block that begins
// where the previous one ended (within a small slack) continues from the previous block's end instead of
// from its own reported start. Anything further away is a relocation and starts afresh.
// Used on the audio thread only; it neither allocates nor locks.
class PlaybackCursor
{
  public:
    // The window of a block of numSamples samples that the host places at ppq (quarter notes).
    BlockWindow advance(double ppq, int numSamples, double samplesPerStep);

    // The next block starts afresh: the transport stopped, was bypassed or lost its position.
    void relocate() { following = false; }

  private:
    bool following = false;
    double nextBegin = 0.0;
    double expectedHostStart = 0.0;
};
