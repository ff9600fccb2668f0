#pragma once

#include "PositionRate.h"

#include <cmath>
#include <cstdint>
#include <optional>

// The sample a start `steps` after a block's first sample sounds at: the nearest, which is also what decides
// the block a start belongs to.
inline int64_t nearestSample(double steps, double samplesPerStep)
{
    return static_cast<int64_t>(std::floor(steps * samplesPerStep + 0.5));
}

// A stretch of the host's timeline, in steps, whose note starts one block plays. A note starting at step s
// within it sounds at sample (s − hostStart) · samplesPerStep of the block, rounded to the nearest, and kept
// within firstSample..lastSample.
struct BlockSegment
{
    double hostStart; // where the block's first sample lies on this segment's timeline
    double begin;     // inclusive
    double end;       // exclusive; never before begin
    bool continues;   // begins where the previous block's last segment ended; else playback starts afresh
    // Where the segment starts in the block: when it starts afresh, what still sounds ends here.
    int64_t firstSample;
    int64_t lastSample; // the last sample its starts may take; before firstSample when it takes none
};

// What one block plays: the block's own timeline up to the host's loop end, then one segment for each pass
// of the loop that starts inside the block (more than one when the loop is shorter than the block).
struct BlockPlan
{
    double samplesPerStep;  // the rate the host's position really moves at
    int wraps = 0;          // how often the loop starts again inside the block
    BlockSegment first{};   // from the block's first sample
    double firstWrap = 0.0; // steps from the block's first sample to the first wrap
    double loopStart = 0.0; // on the timeline
    double loopSteps = 0.0;
    double lastEnd = 0.0; // where the last pass's notes end, on its own timeline
    int numSamples = 0;

    int segmentCount() const { return 1 + wraps; }
    BlockSegment segment(int index) const;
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
    // The tempo the host reports, in quarter notes a minute, clamped to the playable range and held while
    // the host reports none: the renderer's playback tempo. The cursor calls it the reported tempo.
    double playbackBpm;
    std::optional<LoopRange> loop;
};

// Lets consecutive blocks tile the timeline, so that every note start falls in exactly one block whatever the
// host does: it rounds or jitters its position, stalls, reports a stale tempo (inside a ramp) or one in
// another note value, locates or wraps a loop.
// - A block continues from where the previous one's notes ended when its position fits the recent motion:
//   the pace the previous block was laid at, the reported tempo, or the previous block's own motion. Then
//   nothing is played twice and nothing skipped. A position that does not move plays nothing new.
// - A block that fits none is a jump: it starts afresh and restarts the measurements, keeping the pace; only
//   the first motion after a start or a jump may set a pace no tempo explains (a stale tempo of any factor).
// - Notes are placed at the pace the position moves at, measured over the recent blocks, whenever the
//   reported tempo disagrees with it.
// - A window never reaches past what the host has certainly reached: its end stays as far short of the
//   block's reported end as this host's positions have been seen to stray from its steady motion (at most
//   1/1920 quarter), and short of the loop end. A start in that margin waits for the next block, which plays
//   it at its first sample if it continues and drops it after a wrap or locate.
// - With loop points, every pass of the loop that starts inside a block is a segment of its own, however
// short
//   the loop; a block reported at or past the loop end starts the loop again at its first sample.
// Used on the audio thread only; it neither allocates nor locks.
class PlaybackCursor
{
  public:
    PlaybackCursor();

    BlockPlan advance(const HostBlock& reportedBlock);

    // The next block starts afresh: the transport stopped, was bypassed or lost its position. How far the
    // host's positions stray is the host's own, in quarters, and stays learnt until the sample rate changes.
    void relocate() { following = false; }

  private:
    enum class Judgement
    {
        startsAfresh,
        continues,
        setsPace, // the first motion after a break, which no tempo explains
        stalls,
        jumps
    };
    // Where the pace comes from until the motion has been measured over a span.
    enum class PaceSource
    {
        reported,
        kept,   // after a jump: the motion before it
        motion, // measured since the last break
    };

    // The block's plan, and what the next block goes on from.
    struct Layout
    {
        BlockPlan plan;
        double base = 0.0; // where the block's first sample lies on the timeline the next block continues
        double nextBegin = 0.0; // where the block's notes end on that timeline
        bool reachesLoopEnd = false;
        bool endsAtWrap = false; // the host wraps at the block's end: the next block starts the loop again
    };

    Judgement judge(double hostStart, double reportedPace, bool newTempo);
    double roundingSlack() const;
    Layout lay(const HostBlock& block, double hostStart, bool continuing, bool stalled) const;
    std::optional<HostBlock> wrappingLater(const HostBlock& block, double reportedPace, bool newTempo);
    double paceFor(double reportedPace) const;
    void learnStray(double hostStart, double reportedPace);

    bool following = false;
    bool previousEndedAtWrap = false; // the previous block reached the loop end and the next one starts over
    std::optional<LoopRange> previousLoop; // the loop whose end the previous block reached
    double previousPassSteps = 0.0;        // how far into the loop's new pass that block went
    bool atLoopStartAfterWrap = false;     // this block reports the loop start after one that reached its end
    bool afterBreak = false;               // the previous block started afresh
    double nextBegin = 0.0;                // where the previous block's notes ended
    double previousBase = 0.0; // where the previous block started, on the timeline the next one continues
    double previousSamples = 0.0;
    double samplesBeforeRateMark = 0.0; // where in the previous block the rate's last mark lies
    double previousBpm = 0.0;
    double previousSampleRate = 0.0;
    double pace = 0.0; // steps per sample the previous block was laid at
    PaceSource paceSource = PaceSource::reported;
    std::optional<double> previousMotion; // steps per sample from the block before the previous one
    // Steady motion at the reported tempo since here: positions should lie at anchor + samples · tempo.
    bool anchored = false;
    double anchorStart = 0.0;
    double anchorSamples = 0.0;
    double positionStrayQuarters = 0.0; // how far this host's positions stray from their steady motion
    PositionRate rate;
};
