#include "OneNotePerStep.h"

#include <array>
#include <cmath>
#include <sstream>

namespace
{
// How a host works out the position it reports for each block.
enum class HostClock
{
    fromSamplePosition, // sample position / rate · bpm / 60
    accumulated,        // the previous position plus the previous block's duration
    jittered,           // from the sample position, but one sample off now and then
    tickGrid            // from the sample position, rounded to 1/1920 quarter
};

constexpr double kTicksPerQuarter = 1920.0;

const char* nameOf(HostClock clock)
{
    switch (clock)
    {
    case HostClock::fromSamplePosition: return "SamplePosition";
    case HostClock::accumulated: return "Accumulated";
    case HostClock::jittered: return "Jittered";
    case HostClock::tickGrid: return "TickGrid";
    }
    return "";
}

struct Playback
{
    int blockSize;
    double sampleRate;
    double bpm;
};

struct Heard
{
    int64_t time;
    bool on;
    int note;
};

class HostClockPlayback : public OneNotePerStepTest, public ::testing::WithParamInterface<HostClock>
{
  protected:
    double reportedPpq(const Playback& playback, int64_t sample, int block, double accumulated) const
    {
        const double quartersPerSample = playback.bpm / 60.0 / playback.sampleRate;
        switch (GetParam())
        {
        case HostClock::fromSamplePosition: return static_cast<double>(sample) * quartersPerSample;
        case HostClock::accumulated: return accumulated;
        case HostClock::jittered: return static_cast<double>(sample + (block % 3) - 1) * quartersPerSample;
        case HostClock::tickGrid:
            return std::round(static_cast<double>(sample) * quartersPerSample * kTicksPerQuarter) /
                   kTicksPerQuarter;
        }
        return 0.0;
    }

    // How far from its exact time the host's own reporting may move an event, in samples.
    double hostError(const Playback& playback) const
    {
        const double samplesPerQuarter = playback.sampleRate * 60.0 / playback.bpm;
        switch (GetParam())
        {
        case HostClock::jittered: return 1.0;
        case HostClock::tickGrid: return 0.5 * samplesPerQuarter / kTicksPerQuarter;
        default: return 0.0;
        }
    }

    // Plays whole blocks from ppq 0 until at least minimumSamples have gone by, then stops the transport.
    std::vector<Heard> play(const Playback& playback, int64_t minimumSamples)
    {
        processor->prepareToPlay(playback.sampleRate, playback.blockSize);
        playHead.bpm = playback.bpm;
        juce::AudioBuffer<float> audio(2, playback.blockSize);
        juce::MidiBuffer midi;
        std::vector<Heard> heard;
        double accumulated = 0.0;
        int block = 0;
        int64_t sample = 0;
        for (; sample < minimumSamples; sample += playback.blockSize, ++block)
        {
            playHead.ppq = reportedPpq(playback, sample, block, accumulated);
            midi.clear();
            processor->processBlock(audio, midi);
            for (const auto& event : noteEventsOf(midi))
                heard.push_back({sample + event.offset, event.on, event.note});
            accumulated += playback.blockSize / playback.sampleRate * playback.bpm / 60.0;
        }
        playHead.playing = false;
        midi.clear();
        processor->processBlock(audio, midi);
        for (const auto& event : noteEventsOf(midi))
            heard.push_back({sample, event.on, event.note});
        playHead.playing = true;
        playedSamples = sample;
        return heard;
    }

    // A start within as far as the host's positions stray of a block's end waits for the next block. The
    // stray is learnt in quarters and kept: a jitter of two samples at the table's fastest tempo is twice as
    // many samples at its slowest.
    double deferral(const Playback& playback) const
    {
        switch (GetParam())
        {
        case HostClock::jittered: return 2.0 * 174.0 / 90.0;
        case HostClock::tickGrid: return 2.0 * hostError(playback);
        default: return 0.0;
        }
    }

    // Every note-on due before the end comes exactly once, in order and near its exact time; each
    // note-off follows its note-on and lands where the timing rule ends the note. Returns the faults.
    std::string faultsOf(const Playback& playback, const std::vector<Heard>& heard)
    {
        const double samplesPerStep = playback.sampleRate * 60.0 / playback.bpm / 4.0;
        const double slack = hostError(playback) + 0.5 + 1e-6;
        std::ostringstream faults;
        int64_t nextOccurrence = 0; // step index over all passes: pass · 16 + step
        double lastOn = -1.0;
        std::array<double, kStepsPerLoop> exactEnd{};
        std::array<int64_t, kStepsPerLoop> heardOn{};
        std::array<bool, kStepsPerLoop> sounding{};
        for (const auto& event : heard)
        {
            const auto step = static_cast<size_t>(event.note - kFirstPitch);
            if (event.on)
            {
                const int64_t pass = nextOccurrence / kStepsPerLoop;
                const auto dueStep = static_cast<size_t>(nextOccurrence % kStepsPerLoop);
                const double exact =
                    (static_cast<double>(pass * kStepsPerLoop) + spans[dueStep].start) * samplesPerStep;
                if (step != dueStep)
                {
                    faults << "note-on of step " << step << " at " << event.time << " where step " << dueStep
                           << " of pass " << pass << " was due at " << exact << "; ";
                    return faults.str();
                }
                const double late = static_cast<double>(event.time) - exact;
                if (late < -slack || late > slack + deferral(playback) ||
                    static_cast<double>(event.time) < lastOn)
                    faults << "step " << step << " of pass " << pass << " at " << event.time << ", exact "
                           << exact << "; ";
                if (sounding[step])
                    faults << "step " << step << " restarted before its note-off; ";
                sounding[step] = true;
                heardOn[step] = event.time;
                exactEnd[step] = exact + spans[step].duration * samplesPerStep;
                lastOn = static_cast<double>(event.time);
                ++nextOccurrence;
                continue;
            }
            if (!sounding[step])
            {
                faults << "note-off of step " << step << " at " << event.time << " without a note-on; ";
                continue;
            }
            sounding[step] = false;
            const bool cutByStop = event.time == playedSamples;
            const bool whereTheRuleEndsIt = std::abs(static_cast<double>(event.time) - exactEnd[step]) <=
                                            slack + hostError(playback) + 1.0;
            if (event.time <= heardOn[step] || !(cutByStop || whereTheRuleEndsIt))
                faults << "note-off of step " << step << " at " << event.time << ", rule end "
                       << exactEnd[step] << "; ";
        }
        // Starts too close to the end may fall just after it.
        const double lastExact = static_cast<double>(playedSamples) - slack;
        const int64_t pass = nextOccurrence / kStepsPerLoop;
        const auto dueStep = static_cast<size_t>(nextOccurrence % kStepsPerLoop);
        const double nextExact =
            (static_cast<double>(pass * kStepsPerLoop) + spans[dueStep].start) * samplesPerStep;
        if (nextExact < lastExact)
            faults << "step " << dueStep << " of pass " << pass << " at " << nextExact << " never came; ";
        return faults.str();
    }

    int64_t playedSamples = 0;
};

TEST_P(HostClockPlayback, EveryNoteOnComesOnceNearItsExactTime)
{
    const int blockSizes[] = {1, 64, 240, 441, 480, 512, 600, 882, 1024, 4096};
    const double sampleRates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
    const double tempos[] = {90.0, 120.0, 125.0, 128.0, 140.0, 174.0};
    for (const int blockSize : blockSizes)
        for (const double sampleRate : sampleRates)
            for (const double bpm : tempos)
            {
                const Playback playback{blockSize, sampleRate, bpm};
                // Two passes through the loop and the first step of the third.
                const double samplesPerStep = sampleRate * 60.0 / bpm / 4.0;
                const auto heard =
                    play(playback, static_cast<int64_t>((2 * kStepsPerLoop + 1) * samplesPerStep));
                EXPECT_EQ(faultsOf(playback, heard), "")
                    << blockSize << " samples per block, " << sampleRate << " Hz, " << bpm << " BPM";
            }
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostClockPlayback,
                         ::testing::Values(HostClock::fromSamplePosition, HostClock::accumulated,
                                           HostClock::jittered, HostClock::tickGrid),
                         [](const auto& paramInfo) { return std::string(nameOf(paramInfo.param)); });
} // namespace
