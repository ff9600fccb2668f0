#pragma once

#include "FakePlayHead.h"
#include "HostScenario.h"
#include "PluginProcessor.h"
#include "SplitMix.h"

#include <ostream>
#include <string>
#include <vector>

// A note start the host's timeline passes, where a user hears it: at `sample`, within `tolerance` samples.
// An optional one lies so close to where the timeline breaks off that a host's rounding may put it on
// either side; it may be heard, once, or not at all.
struct ExpectedStart
{
    double sample;
    int pitch;
    double tolerance;
    bool optional;
};

// Where the host's timeline breaks off (a loop wrap, a locate, a stop): nothing started before it may still
// sound after it, give or take `tolerance` samples where the plug-in can only estimate where it lies.
struct TimelineBreak
{
    int64_t sample;
    std::string what;
    double tolerance;
};

struct HeardEvent
{
    int64_t sample;
    bool on;
    int pitch;
};

struct HostRecord
{
    std::vector<ExpectedStart> expected;
    std::vector<TimelineBreak> breaks;
    std::vector<HeardEvent> heard;
};

// Plays a scenario against a processor, block by block, as the host it describes would: it knows where its
// timeline truly is at every sample and reports that as the scenario says (rounded, with a stale or
// another note value's tempo, with or without loop points). The record holds what the truth owes the user
// and what the plug-in played.
class ModelHost
{
  public:
    ModelHost(const HostScenario& scenario, TolvaneAudioProcessor& processor, FakePlayHead& playHead);

    HostRecord play();

    // Writes every block as the host reports it, and what the plug-in played in it: for finding out why.
    void traceTo(std::ostream& out) { trace = &out; }

  private:
    // A part of a block whose starts the plug-in may place going by `pace`, which need not be the host's.
    struct Placement
    {
        double startSample;
        double startQuarter;
        double pace; // quarters a sample
        double endSample;
        double endQuarter;

        double misplacement(double quarter, double sample) const;
        double reached() const { return startQuarter + (endSample - startSample) * pace; }
        double placedAt(double quarter) const { return startSample + (quarter - startQuarter) / pace; }
    };

    // A stretch of the timeline in which the position moves on from `quarter` at `sample`, as the tempo
    // map says.
    struct Run
    {
        double sample = 0.0;
        double quarter = 0.0;
        double seconds = 0.0; // where the tempo map is at `quarter`
        bool afterBreak = false;
        bool afterWrap = false;
        bool afterStall = false;
        double paceBefore = 0.0;     // quarters a sample at the end of the run this one wraps from
        double measuredBefore = 0.0; // what the plug-in measured of the motion before the break
        int blocksPlayed = 0;
        std::vector<Placement> placements;
    };

    Run runFrom(double sample, double quarter, bool afterBreak, bool afterWrap = false) const;
    double quarterAt(const Run& run, double sample) const;
    double sampleAt(const Run& run, double quarter) const;
    double paceAt(const Run& run, double sample) const; // quarters a sample
    double measuredPaceBefore(double sample) const;
    std::optional<int64_t> wrapSample(const Run& run) const;

    int nextBlockSize();
    void endRun(double sample, const char* what, bool breaks);
    void rollWrapsUpTo(int64_t lastSample);
    void render(int numSamples, bool playing);
    void judgePieces(int64_t first, int numSamples, double reportedBpm);
    double reportedPosition(double quarter) const;
    double reportedTempo(const Run& run, double sample) const;

    const HostScenario& scenario;
    TolvaneAudioProcessor& processor;
    FakePlayHead& playHead;
    const TempoMap map;
    SplitMix sizes;
    HostRecord record;
    Run run;
    int64_t now = 0;
    double lastBlockSamples = 0.0;
    std::ostream* trace = nullptr;
};
