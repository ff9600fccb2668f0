#pragma once

#include "PositionRate.h"

#include <array>
#include <optional>

// A stretch of the host's timeline, in steps, whose note starts one block plays. A note starting at step s
// within it sounds at sample (s − hostStart) · samplesPerStep of the block, rounded to the nearest.
struct BlockSegment
{
    double hostStart; // where the block's first sample lies on this segment's timeline
    double begin;     // inclusive
    double end;       // exclusive; never before begin
    bool continues;   // begins where the previous block's last segment ended; else playback starts afresh
};

// What one block plays: one segment, or two when the host's loop wraps inside the block.
struct BlockPlan
{
    double samplesPerStep; // the rate the host's position really moves at
    int segmentCount;
    std::array<BlockSegment, 2> segments;
};

// The host's loop range in quarter notes, when it says it is looping.
struct LoopRange
{
    double start;
    double end;
};

// One block as the host describes it.
struct HostBlock
{
    double ppq; // quarter notes at the block's first sample
    int numSamples;
    double sampleRate;
    double bpm; // the tempo the host reports, in quarter notes a minute
    std::optional<LoopRange> loop;
};

// Lets consecutive blocks tile the timeline, so that every note start falls in exactly one block whatever the
// host does: it rounds or jitters its position, reports a stale tempo (inside a ramp) or one in another note
// value, or wraps a loop.
// - A block whose position lies within a block's length of where the previous one ended continues from
//   there: nothing is played twice and nothing skipped. Anything further away is a jump and starts afresh.
// - Notes are placed at the rate the position really moves at, measured over the recent blocks, whenever
//   the reported tempo disagrees with it.
// - A window never reaches past what the host has certainly reached: its end stays as far short of the
//   block's reported end as the host's positions have been seen to stray (at most 1/1920 quarter), and short
//   of the loop end. A start in that margin waits for the next block, which plays it at its first sample if
//   it continues and drops it after a wrap or locate.
// Used on the audio thread only; it neither allocates nor locks.
class PlaybackCursor
{
  public:
    PlaybackCursor();

    BlockPlan advance(const HostBlock& block);

    // The next block starts afresh: the transport stopped, was bypassed or lost its position. What the host's
    // positions were seen to stray by is learnt anew: it was measured in steps, at a tempo and sample rate
    // that may have changed.
    void relocate()
    {
        following = false;
        hostRounding = 0.0;
    }

  private:
    double samplesPerStepFor(const HostBlock& block) const;

    bool following = false;
    double nextBegin = 0.0;
    double expectedHostStart = 0.0;
    double continuationSlack = 0.0;
    double hostRounding = 0.0; // the largest distance of a continuing block from its prediction
    double previousSamples = 0.0;
    double previousBpm = 0.0;
    double previousSampleRate = 0.0;
    PositionRate rate;
};
