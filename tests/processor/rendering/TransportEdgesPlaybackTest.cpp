#include "OneNotePerStep.h"
#include "TempoMap.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

// Hosts at the transport's edges: loops that wrap, with or without loop points, split at the loop end or
// not, and tempo ramps whose reported tempo is the ramp's start tempo, all reporting positions rounded to
// 1/1920 quarter as Ardour does; hosts that stall, locate by less than a block, report a tempo in another
// note value or change the tempo inside a block. Every note starts once, at most 2 ms from its exact time
// (half a sample where the host reports exact positions), and nothing from beyond a loop end sounds.
namespace
{
constexpr double kTicksPerQuarter = 1920.0;
constexpr double kToleranceSeconds = 0.002;
constexpr double kHalfSample = 0.5 + 1e-6;

struct NoteOn
{
    double sample; // exact, or as heard
    int pitch;
    double tolerance = 0.0;                                     // samples, for an expected start
    double earliest = -std::numeric_limits<double>::infinity(); // where the host's cycle for it began
};

// What the host reports for a block.
struct HostCycle
{
    int numSamples;
    double reportedPpq;
    double bpm;
    juce::Optional<juce::AudioPlayHead::LoopPoints> loop;
};

double roundedToTicks(double ppq)
{
    return std::round(ppq * kTicksPerQuarter) / kTicksPerQuarter;
}

// Ardour's positions: rounded to the tick grid from where its transport really is, except after a locate,
// when each cycle's position is the previous one plus the cycle's motion rounded to whole ticks, so that
// they drift from the truth (by 0.04 tick a 512-sample cycle at 120 BPM and 48 kHz) until the next wrap.
class ArdourPositions
{
  public:
    // The position reported for a cycle that starts truly at `truePpq` and moves by `cycleQuarters`.
    double report(double truePpq, double cycleQuarters)
    {
        const double reported = drifting ? next : roundedToTicks(truePpq);
        next = reported + roundedToTicks(cycleQuarters);
        drifting = drifting || located;
        located = false;
        return reported;
    }

    void locate() { located = true, drifting = false; }
    void wrap() { located = false, drifting = false; }

  private:
    bool located = false;
    bool drifting = false;
    double next = 0.0;
};

class TransportEdges : public OneNotePerStepTest
{
  protected:
    // The pattern's note starts in [fromQuarters, toQuarters), at the samples `sampleOf` gives them, each
    // within 2 ms unless `toleranceOf` (given the sample) says otherwise.
    void expectStarts(double fromQuarters, double toQuarters, const std::function<double(double)>& sampleOf,
                      const std::function<double(double)>& toleranceOf = {})
    {
        for (int64_t pass = static_cast<int64_t>(std::floor(fromQuarters / 4.0)) - 1;; ++pass)
            for (size_t step = 0; step < spans.size(); ++step)
            {
                const double quarters = (static_cast<double>(pass * kStepsPerLoop) + spans[step].start) / 4.0;
                if (quarters >= toQuarters)
                    return;
                if (quarters < fromQuarters)
                    continue;
                const double sample = sampleOf(quarters);
                expected.push_back({sample, kFirstPitch + static_cast<int>(step),
                                    toleranceOf ? toleranceOf(sample) : kToleranceSeconds * hostRate});
            }
    }

    // The starts expected from `first` on belong to a pass that began at `sample` (a host that splits its
    // cycle at the loop end): none may come before it, in the previous pass.
    void notBefore(size_t first, double sample)
    {
        for (size_t i = first; i < expected.size(); ++i)
            expected[i].earliest = sample;
    }

    // Each case is another host.
    void startAfresh(double rate)
    {
        loadIntoAnotherHost();
        loadOneNotePerStep();
        hostRate = rate;
        processor->prepareToPlay(hostRate, 512);
        expected.clear();
        heard.clear();
        playedSamples = 0;
        noteOns = 0;
        noteOffs = 0;
    }

    void play(const HostCycle& block)
    {
        playHead.ppq = block.reportedPpq;
        playHead.bpm = block.bpm;
        playHead.loopPoints = block.loop;
        for (const auto& event : render(block.numSamples))
        {
            if (event.on)
                heard.push_back({static_cast<double>(playedSamples + event.offset), event.note});
            noteOns += event.on ? 1 : 0;
            noteOffs += event.on ? 0 : 1;
        }
        playedSamples += block.numSamples;
    }

    // A cycle with the transport stopped.
    void stop(int numSamples)
    {
        playHead.playing = false;
        for (const auto& event : render(numSamples))
            noteOffs += event.on ? 0 : 1;
        playHead.playing = true;
        playedSamples += numSamples;
    }

    // "" when every expected start was heard once, in order, within its tolerance and not before its pass,
    // nothing else was, and every note ended once the transport stopped.
    std::string faults()
    {
        stop(64);
        std::ostringstream out;
        if (noteOffs != noteOns)
            out << noteOns << " note-ons but " << noteOffs << " note-offs; ";
        for (size_t i = 0; i < std::max(heard.size(), expected.size()); ++i)
        {
            if (i >= heard.size())
                return out.str() + "missing " + describe(expected[i]);
            if (i >= expected.size())
                return out.str() + "unexpected " + describe(heard[i]);
            if (heard[i].pitch != expected[i].pitch ||
                std::abs(heard[i].sample - expected[i].sample) > expected[i].tolerance ||
                heard[i].sample < expected[i].earliest)
                return out.str() + "heard " + describe(heard[i]) + " where " + describe(expected[i]) +
                       " was due";
        }
        return out.str();
    }

    static std::string describe(const NoteOn& note)
    {
        std::ostringstream out;
        out << "note " << note.pitch << " at " << note.sample;
        return out.str();
    }

    double hostRate = 48000.0;
    std::vector<NoteOn> expected;
    std::vector<NoteOn> heard;
    int64_t playedSamples = 0;
    int noteOns = 0;
    int noteOffs = 0;
};

// How a looping host splits its blocks and what it says of the loop.
enum class LoopingHost
{
    splitsWithoutLoopPoints, // Ardour's LV2: the cycle ends at the loop end, nothing says where it is
    splitsWithLoopPoints,    // Ardour's VST3: the same, with the cycle's start and end
    wrapsInsideBlocks        // a VST3 host that names its loop points but keeps its block size
};

struct LoopCase
{
    LoopingHost host;
    double loopBars; // from bar 2
    int blockSize;
    double bpm;
    double sampleRate;
    double locateBeforeEnd = 0.0; // quarters before the loop end to locate to while looping; 0: none
};

std::ostream& operator<<(std::ostream& out, const LoopCase& c)
{
    out << "host " << static_cast<int>(c.host) << ", " << c.loopBars << "-bar loop, " << c.blockSize
        << " samples per block, " << c.bpm << " BPM, " << c.sampleRate << " Hz";
    if (c.locateBeforeEnd > 0.0)
        out << ", located to " << c.locateBeforeEnd << " quarters before the loop end";
    return out;
}

class LoopingHostPlayback : public TransportEdges
{
  protected:
    static constexpr double kLoopStart = 4.0;

    static double loopEndOf(const LoopCase& c) { return kLoopStart + 4.0 * c.loopBars; }

    static juce::Optional<juce::AudioPlayHead::LoopPoints> loopPointsOf(const LoopCase& c)
    {
        if (c.host == LoopingHost::splitsWithoutLoopPoints)
            return {};
        return juce::AudioPlayHead::LoopPoints{kLoopStart, loopEndOf(c)};
    }

    std::string playLoops(const LoopCase& c)
    {
        return c.locateBeforeEnd > 0.0 ? playLocateNearTheLoopEnd(c) : playPasses(c);
    }

    // Plays from the start into the loop, then the loop three times: the host's sample clock wraps at the
    // sample nearest the loop end.
    std::string playPasses(const LoopCase& c)
    {
        startAfresh(c.sampleRate);
        constexpr int kPasses = 4;
        const double loopEnd = loopEndOf(c);
        const double samplesPerQuarter = c.sampleRate * 60.0 / c.bpm;
        std::array<int64_t, kPasses + 1> wrapAt{};
        std::array<double, kPasses> passStart{};
        for (int pass = 0; pass < kPasses; ++pass)
        {
            passStart[pass] = pass == 0 ? 0.0 : kLoopStart;
            const double from = pass == 0 ? 0.0 : static_cast<double>(wrapAt[pass]);
            wrapAt[pass + 1] =
                static_cast<int64_t>(std::llround(from + (loopEnd - passStart[pass]) * samplesPerQuarter));
            const size_t first = expected.size();
            expectStarts(passStart[pass], loopEnd,
                         [&](double quarters)
                         { return from + (quarters - passStart[pass]) * samplesPerQuarter; });
            if (c.host != LoopingHost::wrapsInsideBlocks)
                notBefore(first, from);
        }
        const auto truePpqAt = [&](int64_t sample)
        {
            int pass = 0;
            while (sample >= wrapAt[pass + 1])
                ++pass;
            return passStart[pass] + static_cast<double>(sample - wrapAt[pass]) / samplesPerQuarter;
        };

        const auto loop = loopPointsOf(c);
        for (int64_t sample = 0; sample < wrapAt[kPasses];)
        {
            int numSamples = static_cast<int>(std::min<int64_t>(c.blockSize, wrapAt[kPasses] - sample));
            if (c.host != LoopingHost::wrapsInsideBlocks)
                for (const int64_t wrap : wrapAt)
                    if (wrap > sample && wrap < sample + numSamples)
                        numSamples = static_cast<int>(wrap - sample);
            play({numSamples, roundedToTicks(truePpqAt(sample)), c.bpm, loop});
            sample += numSamples;
        }
        return faults();
    }

    // Ardour's locate while looping: it rolls from the start into the loop, stops for a cycle, locates to a
    // little before the loop end, and rolls through the wrap into the next pass, splitting its cycle at the
    // loop end. After the locate its positions drift from the truth until the wrap.
    std::string playLocateNearTheLoopEnd(const LoopCase& c)
    {
        startAfresh(c.sampleRate);
        const double loopEnd = loopEndOf(c);
        const double samplesPerQuarter = c.sampleRate * 60.0 / c.bpm;
        const auto loop = loopPointsOf(c);
        ArdourPositions positions;
        const auto roll = [&](double fromPpq, int64_t samples)
        {
            for (int64_t done = 0; done < samples;)
            {
                const auto numSamples = static_cast<int>(std::min<int64_t>(c.blockSize, samples - done));
                const double truePpq = fromPpq + static_cast<double>(done) / samplesPerQuarter;
                play({numSamples, positions.report(truePpq, numSamples / samplesPerQuarter), c.bpm, loop});
                done += numSamples;
            }
        };
        // Whole blocks up to a place between two notes.
        const double rollTo = 1.1;
        const auto blocksTo = [&](double quarters)
        { return static_cast<int64_t>(std::ceil(quarters * samplesPerQuarter / c.blockSize)) * c.blockSize; };

        expectStarts(0.0, kLoopStart + rollTo, [&](double quarters) { return quarters * samplesPerQuarter; });
        roll(0.0, blocksTo(kLoopStart + rollTo));
        stop(c.blockSize);

        positions.locate();
        const double target = loopEnd - c.locateBeforeEnd;
        const auto located = static_cast<double>(playedSamples);
        expectStarts(target, loopEnd,
                     [&](double quarters) { return located + (quarters - target) * samplesPerQuarter; });
        roll(target, std::llround((loopEnd - target) * samplesPerQuarter));

        positions.wrap();
        const auto wrapped = static_cast<double>(playedSamples);
        const size_t first = expected.size();
        expectStarts(kLoopStart, kLoopStart + rollTo,
                     [&](double quarters) { return wrapped + (quarters - kLoopStart) * samplesPerQuarter; });
        notBefore(first, wrapped);
        roll(kLoopStart, blocksTo(rollTo));
        return faults();
    }
};

TEST_F(LoopingHostPlayback, EveryStartOnceOnTimeAndNothingFromBeyondTheLoopEnd)
{
    const LoopingHost hosts[] = {LoopingHost::splitsWithoutLoopPoints, LoopingHost::splitsWithLoopPoints,
                                 LoopingHost::wrapsInsideBlocks};
    const double loopBars[] = {1.0, 1.5, 2.0, 3.0, 8.0};
    const int blockSizes[] = {64, 441, 1024, 2048};
    const double tempos[] = {90.0, 125.0, 174.0};
    const double sampleRates[] = {44100.0, 48000.0};
    std::vector<LoopCase> cases;
    for (const auto host : hosts)
        for (const double bars : loopBars)
            for (const int blockSize : blockSizes)
                for (const double bpm : tempos)
                    for (const double sampleRate : sampleRates)
                        cases.push_back({host, bars, blockSize, bpm, sampleRate});
    // Ardour, LV2 and VST3: a locate a few cycles before the loop end, where Ardour was seen to drift.
    for (const auto host : {LoopingHost::splitsWithoutLoopPoints, LoopingHost::splitsWithLoopPoints})
        for (const int blockSize : {512, 1024})
            for (const double beforeEnd : {0.1, 0.2})
                cases.push_back({host, 2.0, blockSize, 120.0, 48000.0, beforeEnd});
    for (const auto& c : cases)
        EXPECT_EQ(playLoops(c), "") << c;
}

// What a host does while it plays a tempo map, besides moving on.
enum class HostEvent
{
    none,
    stall, // it goes on reporting one position for some blocks, then moves on from there
    locate // it moves its position by some samples between two blocks
};

struct MotionCase
{
    std::string what;
    std::vector<TempoMap::Section> tempoMap;
    double startQuarter;
    double endQuarter; // between two notes
    int blockSize;
    double sampleRate;
    // Exact positions and the tempo at each block's start; otherwise Ardour's: positions rounded to 1/1920
    // quarter, and inside a ramp the ramp's start tempo.
    bool exact = false;
    double reportedNoteValue = 1.0; // in quarters: a tempo in half notes read as quarters moves twice as fast
    HostEvent event = HostEvent::none;
    int eventBlock = 0;
    int eventAmount = 0; // blocks stalled, or samples moved
};

std::ostream& operator<<(std::ostream& out, const MotionCase& c)
{
    return out << c.what << ", from quarter " << c.startQuarter << ", " << c.blockSize
               << " samples per block, " << c.sampleRate << " Hz";
}

class HostMotionPlayback : public TransportEdges
{
  protected:
    std::string playMotion(const MotionCase& c)
    {
        startAfresh(c.sampleRate);
        const TempoMap map(c.tempoMap);
        const double startSeconds = map.secondsAt(c.startQuarter);
        const double blockSeconds = c.blockSize / c.sampleRate;
        const auto sampleOf = [&](double quarters)
        { return (map.secondsAt(quarters) - startSeconds) * c.sampleRate; };
        const auto blockOf = [&](double sample)
        { return static_cast<int64_t>(std::floor(sample / c.blockSize)); };
        const auto toleranceOf = [&](double sample)
        {
            // A start's first block can only go by the reported tempo.
            if (blockOf(sample) == 0)
                return static_cast<double>(c.blockSize);
            if (!c.exact)
                return kToleranceSeconds * c.sampleRate;
            // Nor can a block in which the tempo changes, and the next one bridges what it missed.
            for (const double change : map.changes())
            {
                const auto changed = blockOf((change - startSeconds) * c.sampleRate);
                if (blockOf(sample) == changed || blockOf(sample) == changed + 1)
                    return static_cast<double>(c.blockSize);
            }
            return kHalfSample;
        };

        switch (c.event)
        {
        case HostEvent::none: expectStarts(c.startQuarter, c.endQuarter, sampleOf, toleranceOf); break;
        case HostEvent::stall:
        {
            // The stall's first block plays the notes the host was expected to pass in it; the rest come
            // when the host has moved on.
            const double expectedEnd = map.quartersAt(startSeconds + (c.eventBlock + 1) * blockSeconds);
            const double stalledSamples = static_cast<double>(c.eventAmount) * c.blockSize;
            expectStarts(c.startQuarter, expectedEnd, sampleOf, toleranceOf);
            expectStarts(
                expectedEnd, c.endQuarter,
                [&](double quarters) { return sampleOf(quarters) + stalledSamples; }, toleranceOf);
            break;
        }
        case HostEvent::locate:
        {
            const double eventSeconds = startSeconds + c.eventBlock * blockSeconds;
            const double moved = c.eventAmount / c.sampleRate;
            expectStarts(c.startQuarter, map.quartersAt(eventSeconds), sampleOf, toleranceOf);
            expectStarts(
                map.quartersAt(eventSeconds + moved), c.endQuarter,
                [&](double quarters) { return sampleOf(quarters) - moved * c.sampleRate; }, toleranceOf);
            break;
        }
        }

        const double endSeconds = map.secondsAt(c.endQuarter);
        double seconds = startSeconds;
        for (int block = 0; seconds < endSeconds; ++block)
        {
            if (c.event == HostEvent::locate && block == c.eventBlock)
                seconds += c.eventAmount / c.sampleRate;
            const auto numSamples = static_cast<int>(
                std::min<double>(c.blockSize, std::ceil((endSeconds - seconds) * c.sampleRate)));
            const double ppq = map.quartersAt(seconds);
            const double bpm = c.exact ? map.bpmAt(seconds) : map.sectionBpmAt(seconds);
            play({numSamples, c.exact ? ppq : roundedToTicks(ppq), bpm / c.reportedNoteValue, {}});
            const bool stalled =
                c.event == HostEvent::stall && block >= c.eventBlock && block < c.eventBlock + c.eventAmount;
            if (!stalled)
                seconds += numSamples / c.sampleRate;
        }
        return faults();
    }
};

TEST_F(HostMotionPlayback, EveryStartOnceOnTimeHoweverTheHostMoves)
{
    constexpr double kEnd = 24.0 - 0.125;
    std::vector<MotionCase> cases;
    // Ramps over four bars, reported at their start tempo.
    for (const auto& [from, to] : {std::pair{120.0, 160.0}, {160.0, 100.0}, {90.0, 174.0}})
        for (const int blockSize : {64, 512, 1024, 2048, 4096})
            for (const double sampleRate : {44100.0, 48000.0, 96000.0})
                cases.push_back(
                    {"ramp", {{0.0, from, to}, {16.0, to, to}}, 0.0, kEnd, blockSize, sampleRate});
    // Started inside a ramp whose start tempo is reported: 1.65, 2.5 and 3.3 times too slow (as after a
    // locate, for which Ardour stops), and 1.17.
    for (const double start : {1.84, 5.6, 10.78})
        for (const int blockSize : {512, 1024, 2048})
            for (const double sampleRate : {44100.0, 48000.0})
                cases.push_back({"inside a 60 to 240 BPM ramp",
                                 {{0.0, 60.0, 240.0}, {16.0, 240.0, 240.0}},
                                 start,
                                 kEnd,
                                 blockSize,
                                 sampleRate});
    for (const double sampleRate : {44100.0, 48000.0})
        cases.push_back({"inside a 120 to 160 BPM ramp",
                         {{0.0, 120.0, 160.0}, {16.0, 160.0, 160.0}},
                         8.0,
                         kEnd,
                         2048,
                         sampleRate});
    // A tempo in half notes and in dotted halves, read as quarters.
    for (const auto& [noteValue, name] : {std::pair{2.0, "half notes"}, std::pair{3.0, "dotted halves"}})
        for (const int blockSize : {64, 512, 4096})
            for (const double sampleRate : {44100.0, 48000.0})
                cases.push_back({std::string("120 BPM in ") + name + ", read as quarters",
                                 {{0.0, 120.0, 120.0}},
                                 0.0,
                                 kEnd,
                                 blockSize,
                                 sampleRate,
                                 false,
                                 noteValue});
    // Stalls of 19 blocks, whose first block starts at a step, holds one, or holds none.
    const std::vector<TempoMap::Section> steady{{0.0, 120.0, 120.0}};
    for (const auto& [sampleRate, blockSize, atStep, holdingOne, holdingNone] :
         {std::tuple{48000.0, 600, 20, 33, 25}, std::tuple{44100.0, 441, 25, 41, 30}})
        for (const int block : {atStep, holdingOne, holdingNone})
            cases.push_back({"stalled at block " + std::to_string(block), steady, 0.0, 8.0 - 0.125, blockSize,
                             sampleRate, false, 1.0, HostEvent::stall, block, 19});
    // Locates by less than a block, forward and back, with exact positions.
    for (const auto& [bpm, blockSize, moved] :
         {std::tuple{174.0, 4096, 2048}, std::tuple{174.0, 4096, -2048}, std::tuple{240.0, 8192, 4096},
          std::tuple{240.0, 8192, -4096}, std::tuple{240.0, 8192, 2048}})
        for (const double sampleRate : {44100.0, 48000.0})
            cases.push_back({"located by " + std::to_string(moved) + " samples at " +
                                 std::to_string(static_cast<int>(bpm)) + " BPM",
                             {{0.0, bpm, bpm}},
                             0.0,
                             40.0 - 0.125,
                             blockSize,
                             sampleRate,
                             true,
                             1.0,
                             HostEvent::locate,
                             12,
                             moved});
    // Exact positions, tempo changes inside blocks; at 40004 Hz and 120 BPM a step is 5000.5 samples, so
    // every other note starts on a tie between two samples.
    for (const int blockSize : {441, 512, 1000, 4096})
        for (const double sampleRate : {40004.0, 44100.0, 48000.0})
            cases.push_back({"exact, tempo changes inside blocks",
                             {{0.0, 120.0, 120.0},
                              {5.3, 137.0, 137.0},
                              {9.71, 95.0, 95.0},
                              {15.2, 174.0, 174.0},
                              {21.05, 60.0, 60.0},
                              {27.0, 120.0, 120.0}},
                             0.0,
                             64.0 - 0.125,
                             blockSize,
                             sampleRate,
                             true});
    for (const auto& c : cases)
        EXPECT_EQ(playMotion(c), "") << c;
}
} // namespace
