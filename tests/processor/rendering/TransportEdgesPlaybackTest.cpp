#include "OneNotePerStep.h"

#include <array>
#include <cmath>
#include <functional>
#include <sstream>

// Hosts at the transport's edges: loops that wrap, with or without loop points, split at the loop end or
// not, and tempo ramps whose reported tempo is the ramp's start tempo, all reporting positions rounded to
// 1/1920 quarter as Ardour does. Every note starts once, at most 2 ms from its exact time, and nothing from
// beyond a loop end sounds.
namespace
{
constexpr double kTicksPerQuarter = 1920.0;
constexpr double kToleranceSeconds = 0.002;

struct NoteOn
{
    double sample; // exact, or as heard
    int pitch;
};

// Where the host's position really is at a sample, and what it reports for a block starting there.
struct HostCycle
{
    int numSamples;
    double truePpq;
    double bpm;
    juce::Optional<juce::AudioPlayHead::LoopPoints> loop;
};

double roundedToTicks(double ppq)
{
    return std::round(ppq * kTicksPerQuarter) / kTicksPerQuarter;
}

class TransportEdges : public OneNotePerStepTest
{
  protected:
    // The pattern's note starts in [fromQuarters, toQuarters), at the samples `sampleOf` gives them.
    void expectStarts(double fromQuarters, double toQuarters, const std::function<double(double)>& sampleOf)
    {
        for (int64_t pass = static_cast<int64_t>(std::floor(fromQuarters / 4.0)) - 1;; ++pass)
            for (size_t step = 0; step < spans.size(); ++step)
            {
                const double quarters = (static_cast<double>(pass * kStepsPerLoop) + spans[step].start) / 4.0;
                if (quarters >= toQuarters)
                    return;
                if (quarters >= fromQuarters)
                    expected.push_back({sampleOf(quarters), kFirstPitch + static_cast<int>(step)});
            }
    }

    void startAfresh()
    {
        expected.clear();
        heard.clear();
        playedSamples = 0;
        noteOns = 0;
        noteOffs = 0;
    }

    void play(double sampleRate, const HostCycle& block)
    {
        processor->prepareToPlay(sampleRate, block.numSamples);
        playHead.ppq = roundedToTicks(block.truePpq);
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

    // "" when every expected start was heard once, in order, within 2 ms, nothing else was, and every note
    // ended once the transport stopped.
    std::string faults(double sampleRate)
    {
        playHead.playing = false;
        for (const auto& event : render(64))
            noteOffs += event.on ? 0 : 1;
        playHead.playing = true;

        std::ostringstream out;
        const double tolerance = kToleranceSeconds * sampleRate;
        if (noteOffs != noteOns)
            out << noteOns << " note-ons but " << noteOffs << " note-offs; ";
        for (size_t i = 0; i < std::max(heard.size(), expected.size()); ++i)
        {
            if (i >= heard.size())
                return out.str() + "missing " + describe(expected[i]);
            if (i >= expected.size())
                return out.str() + "unexpected " + describe(heard[i]);
            if (heard[i].pitch != expected[i].pitch ||
                std::abs(heard[i].sample - expected[i].sample) > tolerance)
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
};

std::ostream& operator<<(std::ostream& out, const LoopCase& c)
{
    return out << "host " << static_cast<int>(c.host) << ", " << c.loopBars << "-bar loop, " << c.blockSize
               << " samples per block, " << c.bpm << " BPM, " << c.sampleRate << " Hz";
}

class LoopingHostPlayback : public TransportEdges
{
  protected:
    // Plays from the start into the loop, then the loop three times: the host's sample clock wraps at the
    // sample nearest the loop end.
    std::string playLoops(const LoopCase& c)
    {
        startAfresh();
        constexpr int kPasses = 4;
        const double loopStart = 4.0;
        const double loopEnd = loopStart + 4.0 * c.loopBars;
        const double samplesPerQuarter = c.sampleRate * 60.0 / c.bpm;
        std::array<int64_t, kPasses + 1> wrapAt{};
        std::array<double, kPasses> passStart{};
        for (int pass = 0; pass < kPasses; ++pass)
        {
            passStart[pass] = pass == 0 ? 0.0 : loopStart;
            const double from = pass == 0 ? 0.0 : static_cast<double>(wrapAt[pass]);
            wrapAt[pass + 1] =
                static_cast<int64_t>(std::llround(from + (loopEnd - passStart[pass]) * samplesPerQuarter));
            expectStarts(passStart[pass], loopEnd,
                         [&](double quarters)
                         { return from + (quarters - passStart[pass]) * samplesPerQuarter; });
        }
        const auto truePpqAt = [&](int64_t sample)
        {
            int pass = 0;
            while (sample >= wrapAt[pass + 1])
                ++pass;
            return passStart[pass] + static_cast<double>(sample - wrapAt[pass]) / samplesPerQuarter;
        };

        juce::Optional<juce::AudioPlayHead::LoopPoints> loop;
        if (c.host != LoopingHost::splitsWithoutLoopPoints)
            loop = juce::AudioPlayHead::LoopPoints{loopStart, loopEnd};
        for (int64_t sample = 0; sample < wrapAt[kPasses];)
        {
            int numSamples = static_cast<int>(std::min<int64_t>(c.blockSize, wrapAt[kPasses] - sample));
            if (c.host != LoopingHost::wrapsInsideBlocks)
                for (const int64_t wrap : wrapAt)
                    if (wrap > sample && wrap < sample + numSamples)
                        numSamples = static_cast<int>(wrap - sample);
            play(c.sampleRate, {numSamples, truePpqAt(sample), c.bpm, loop});
            sample += numSamples;
        }
        return faults(c.sampleRate);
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
    for (const auto host : hosts)
        for (const double bars : loopBars)
            for (const int blockSize : blockSizes)
                for (const double bpm : tempos)
                    for (const double sampleRate : sampleRates)
                    {
                        const LoopCase c{host, bars, blockSize, bpm, sampleRate};
                        EXPECT_EQ(playLoops(c), "") << c;
                    }
}

struct RampCase
{
    double fromBpm;
    double toBpm;
    int blockSize;
    double sampleRate;
};

std::ostream& operator<<(std::ostream& out, const RampCase& c)
{
    return out << c.fromBpm << " to " << c.toBpm << " BPM, " << c.blockSize << " samples per block, "
               << c.sampleRate << " Hz";
}

class RampingHostPlayback : public TransportEdges
{
  protected:
    // A tempo changing evenly in time over four bars, then two bars at the end tempo. Inside the ramp the
    // host reports the start tempo, as Ardour 7 does.
    std::string playRamp(const RampCase& c)
    {
        startAfresh();
        constexpr double kRampQuarters = 16.0;
        constexpr double kEndQuarters = 24.0 - 0.125; // between two notes
        const double rampSeconds = kRampQuarters * 60.0 / (0.5 * (c.fromBpm + c.toBpm));
        const double bpmPerSecond = (c.toBpm - c.fromBpm) / rampSeconds;
        const auto quartersAt = [&](double seconds)
        {
            if (seconds < rampSeconds)
                return (c.fromBpm * seconds + 0.5 * bpmPerSecond * seconds * seconds) / 60.0;
            return kRampQuarters + (seconds - rampSeconds) * c.toBpm / 60.0;
        };
        const auto secondsAt = [&](double quarters)
        {
            if (quarters < kRampQuarters)
                return (std::sqrt(c.fromBpm * c.fromBpm + 2.0 * bpmPerSecond * 60.0 * quarters) - c.fromBpm) /
                       bpmPerSecond;
            return rampSeconds + (quarters - kRampQuarters) * 60.0 / c.toBpm;
        };
        expectStarts(0.0, kEndQuarters, [&](double quarters) { return secondsAt(quarters) * c.sampleRate; });

        const auto endSample = static_cast<int64_t>(secondsAt(kEndQuarters) * c.sampleRate);
        for (int64_t sample = 0; sample < endSample; sample += c.blockSize)
        {
            const double seconds = static_cast<double>(sample) / c.sampleRate;
            const double reportedBpm = seconds < rampSeconds ? c.fromBpm : c.toBpm;
            const auto numSamples = static_cast<int>(std::min<int64_t>(c.blockSize, endSample - sample));
            play(c.sampleRate, {numSamples, quartersAt(seconds), reportedBpm, {}});
        }
        return faults(c.sampleRate);
    }
};

TEST_F(RampingHostPlayback, EveryStartOnceWithinTwoMillisecondsThoughTheReportedTempoIsStale)
{
    const std::pair<double, double> ramps[] = {{120.0, 160.0}, {160.0, 100.0}, {90.0, 174.0}};
    const int blockSizes[] = {64, 512, 1024, 2048, 4096};
    const double sampleRates[] = {44100.0, 48000.0, 96000.0};
    for (const auto& [from, to] : ramps)
        for (const int blockSize : blockSizes)
            for (const double sampleRate : sampleRates)
            {
                const RampCase c{from, to, blockSize, sampleRate};
                EXPECT_EQ(playRamp(c), "") << c;
            }
}
} // namespace
