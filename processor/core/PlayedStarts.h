#pragma once

// Which note starts on the host's timeline have been played since playback last started afresh: for even
// and for odd steps, every note whose unswung step lies below a bound. Swing is read anew in every block
// and moves odd steps only, by less than the two steps between them, so a bound on the unswung step keeps
// each note of a pass to one start whatever swing does meanwhile: a note already played stays below it
// however far swing then delays its start, and a note whose start swing moves back behind the play point
// is still above it and plays at once. Steps are counted on the host's timeline, unswung steps are whole.
// Used on the audio thread only; it neither allocates nor locks.
class PlayedStarts
{
  public:
    // Playback starts afresh at `from`: the starts before it count as played.
    void restart(double from, double swingOffset);
    // Every start before `end` has been played, or skipped for good.
    void playedUntil(double end, double swingOffset);
    // The first unswung step of this parity whose note has not been played.
    double firstUnplayed(bool odd) const { return odd ? oddBound : evenBound; }

    // Where a note on an unswung step starts: the one expression every comparison of starts uses, so that
    // the blocks on either side of a boundary agree on where each start lies.
    static double startOf(double step, bool odd, double swingOffset)
    {
        return odd ? step + swingOffset : step;
    }

  private:
    double evenBound = 0.0;
    double oddBound = 0.0;
};
