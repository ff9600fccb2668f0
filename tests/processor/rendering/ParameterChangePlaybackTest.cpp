#include "NoteLedger.h"
#include "NoteTiming.h"
#include "RemapNote.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

// Hosts that move swing, key or base octave while the transport plays. Every note of every pass starts
// exactly once: at its start under the swing then in force, or, when a change of swing has just moved
// that start behind the play point, at once. From the block in which key or octave change, notes sound in
// the new context, also before the timer's re-fit; every note-off names the pitch that was played.
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kStepsPerLoop = 16;
constexpr int kFirstPitch = 36;
constexpr double kTicksPerQuarter = 1920.0;
constexpr int64_t kTimerPeriodSamples = 4800; // the processor's 100 ms re-fit timer

struct Change
{
    double quarter;
    const char* id;
    float value;
};

// How a host hands a change to the plug-in.
enum class Automation
{
    splitsBlocks,     // Ardour: a block ends where the change lies, the next one carries the new value
    atContainingBlock // the whole block that contains the change carries the new value
};

struct ChangeCase
{
    const char* name;
    std::vector<Change> changes;
    double endQuarters;
    Automation automation;
    int blockSize;
    double bpm;
    bool tickGrid; // positions reported rounded to 1/1920 quarter, as Ardour does
};

std::ostream& operator<<(std::ostream& out, const ChangeCase& c)
{
    return out << c.name
               << (c.automation == Automation::splitsBlocks ? ", split blocks, " : ", whole blocks, ")
               << c.blockSize << " samples per block, " << c.bpm << " BPM"
               << (c.tickGrid ? ", tick grid" : "");
}

// A value of one parameter from a sample on.
struct Applied
{
    int64_t sample;
    std::string id;
    float value;
};

class ParameterChangePlayback : public RendererTest
{
  protected:
    // One bar of sixteen notes, each its own pitch, in C Natural Minor at octave 2; the last slides into
    // the first, so its note-off comes after the next bar's downbeat.
    ParameterChangePlayback()
    {
        for (int32_t step = 0; step < kStepsPerLoop; ++step)
            notes.push_back(makeNote(step, kFirstPitch + step, 1.0f, step == kStepsPerLoop - 1));
    }

    std::string play(const ChangeCase& c)
    {
        loadIntoAnotherHost();
        for (const auto& [id, value] :
             {std::pair{"key", 0.0f}, {"scale", 1.0f}, {"baseOctave", 2.0f}, {"swing", 0.0f}})
            setParameter(id, value);
        livePatternIs(notes, 1);
        processor->prepareToPlay(kSampleRate, c.blockSize);
        playHead.bpm = c.bpm;
        samplesPerStep = kSampleRate * 15.0 / c.bpm;

        std::vector<int64_t> changeSamples;
        for (const auto& change : c.changes)
            changeSamples.push_back(std::llround(change.quarter * 4.0 * samplesPerStep));
        const auto endSample = static_cast<int64_t>(c.endQuarters * 4.0 * samplesPerStep);

        applied.clear();
        heard.clear();
        NoteLedger ledger;
        size_t nextChange = 0;
        int64_t nextTimerTick = kTimerPeriodSamples;
        juce::AudioBuffer<float> audio(2, c.blockSize);
        juce::MidiBuffer midi;
        for (int64_t sample = 0; sample < endSample;)
        {
            auto numSamples = static_cast<int>(std::min<int64_t>(c.blockSize, endSample - sample));
            if (c.automation == Automation::splitsBlocks && nextChange < changeSamples.size() &&
                changeSamples[nextChange] > sample && changeSamples[nextChange] < sample + numSamples)
                numSamples = static_cast<int>(changeSamples[nextChange] - sample);
            for (; nextChange < changeSamples.size() && changeSamples[nextChange] < sample + numSamples;
                 ++nextChange)
            {
                const auto& change = c.changes[nextChange];
                setParameter(change.id, change.value);
                applied.push_back({sample, change.id, change.value});
            }
            if (sample >= nextTimerTick)
            {
                processor->syncPatternToContext();
                nextTimerTick += kTimerPeriodSamples;
            }

            const double ppq = static_cast<double>(sample) / (4.0 * samplesPerStep);
            playHead.ppq = c.tickGrid ? std::round(ppq * kTicksPerQuarter) / kTicksPerQuarter : ppq;
            audio.setSize(2, numSamples, false, false, true);
            midi.clear();
            processor->processBlock(audio, midi);
            const auto events = noteEventsOf(midi);
            ledger.take(events, sample);
            for (const auto& event : events)
                if (event.on)
                    heard.push_back({sample + event.offset, event.note});
            sample += numSamples;
        }
        playHead.playing = false;
        midi.clear();
        processor->processBlock(audio, midi);
        ledger.take(noteEventsOf(midi), endSample);
        playHead.playing = true;

        std::ostringstream faults;
        if (ledger.unmatchedOffs != 0 || ledger.stillSounding() != 0)
            faults << ledger.unmatchedOffs << " note-offs of pitches not sounding, " << ledger.stillSounding()
                   << " notes left sounding; ";
        return faults.str() + startFaults(c, endSample);
    }

    // The value of a parameter at a sample, as the host last set it.
    float valueAt(const char* id, float initial, double sample) const
    {
        float value = initial;
        for (const auto& change : applied)
            if (change.id == id && static_cast<double>(change.sample) <= sample)
                value = change.value;
        return value;
    }

    // Where the note on unswung step u starts: at the first moment its start under the swing in force then
    // has been reached.
    double expectedStart(int64_t u) const
    {
        std::vector<int64_t> moments{0};
        for (const auto& change : applied)
            if (change.id == std::string("swing"))
                moments.push_back(change.sample);
        moments.push_back(INT64_MAX);
        for (size_t k = 0; k + 1 < moments.size(); ++k)
        {
            const auto from = static_cast<double>(moments[k]);
            const double w = (u & 1) != 0 ? offsetForSwing(valueAt("swing", 0.0f, from)) : 0.0;
            const double start = std::max(from, (static_cast<double>(u) + w) * samplesPerStep);
            if (start < static_cast<double>(moments[k + 1]))
                return start;
        }
        return 0.0;
    }

    static double offsetForSwing(float swing)
    {
        const std::atomic<float> raw{swing};
        return swingOffsetSteps(&raw);
    }

    int expectedPitch(int64_t u, double sample) const
    {
        PatternContext from;
        from.bars = 1;
        PatternContext to = from;
        to.key = static_cast<int32_t>(valueAt("key", 0.0f, sample));
        to.scale = static_cast<int32_t>(valueAt("scale", 1.0f, sample));
        to.octave = static_cast<int32_t>(valueAt("baseOctave", 2.0f, sample));
        return pitchInContext(kFirstPitch + static_cast<int32_t>(u % kStepsPerLoop), from, to);
    }

    // The note-ons heard in order against those due: every step once, at its time and in its context.
    std::string startFaults(const ChangeCase& c, int64_t endSample) const
    {
        const double gridError = c.tickGrid ? 0.5 * 4.0 * samplesPerStep / kTicksPerQuarter : 0.0;
        const double early = 0.5 + gridError + 1e-6;
        // A start within the host's rounding of a block's end waits for the next block.
        const double late = early + 2.0 * gridError;
        std::ostringstream faults;
        int64_t u = 0;
        for (const auto& [time, pitch] : heard)
        {
            const double due = expectedStart(u);
            const int wanted = expectedPitch(u, due);
            const auto t = static_cast<double>(time);
            if (pitch != wanted || t < due - early || t > due + late)
            {
                faults << "heard " << pitch << " at " << time << " where step " << u << " was due: " << wanted
                       << " at " << due;
                return faults.str();
            }
            ++u;
        }
        if (expectedStart(u) < static_cast<double>(endSample) - (1.0 + 2.0 * gridError))
            faults << "step " << u << " due at " << expectedStart(u) << " never came";
        return faults.str();
    }

    struct HeardOn
    {
        int64_t time;
        int pitch;
    };

    BasslineGen::Pattern notes;
    double samplesPerStep = 0.0;
    std::vector<Applied> applied;
    std::vector<HeardOn> heard;
};

// Swing from 0 to 1 and back in 1/32-quarter steps over two bars, three times.
std::vector<Change> swingSweeps()
{
    std::vector<Change> changes;
    constexpr int kPointsPerSweep = 8 * 32;
    for (int sweep = 0; sweep < 3; ++sweep)
        for (int point = 1; point <= kPointsPerSweep; ++point)
        {
            const double phase = static_cast<double>(point) / kPointsPerSweep;
            const double swing = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
            changes.push_back({2.0 + 8.0 * sweep + 8.0 * phase, "swing",
                               static_cast<float>(std::round(swing * 100.0) / 100.0)});
        }
    return changes;
}

TEST_F(ParameterChangePlayback, EachStepOnceWhateverSwingDoesAndTheNewKeyFromItsDownbeat)
{
    // Step 41 sounds from quarter 10.25; swung fully it would start 0.66 step later.
    const std::vector<std::pair<const char*, std::vector<Change>>> scenarios = {
        {"swing 0 to 1 while step 41 sounds", {{10.3, "swing", 1.0f}}},
        {"swing 1 to 0 before step 41's swung start", {{1.0, "swing", 1.0f}, {10.3, "swing", 0.0f}}},
        {"swing swept 0 to 1 and back", swingSweeps()},
        {"key C to F on bar 5's downbeat", {{16.0, "key", 5.0f}}},
        {"base octave 2 to 3 on bar 5's downbeat", {{16.0, "baseOctave", 3.0f}}},
        {"key and scale on a downbeat, swung",
         {{0.0, "swing", 0.5f}, {16.0, "key", 7.0f}, {16.0, "scale", 8.0f}}},
    };
    const Automation automations[] = {Automation::splitsBlocks, Automation::atContainingBlock};
    const int blockSizes[] = {128, 512, 1024, 2048};
    const double tempos[] = {120.0, 125.0};
    for (const auto& [name, changes] : scenarios)
        for (const auto automation : automations)
            for (const int blockSize : blockSizes)
                for (const double bpm : tempos)
                    for (const bool tickGrid : {false, true})
                    {
                        const ChangeCase c{name, changes, 26.0, automation, blockSize, bpm, tickGrid};
                        EXPECT_EQ(play(c), "") << c;
                    }
}

TEST_F(ParameterChangePlayback, TheDownbeatAfterAKeyChangeSoundsInTheNewKey)
{
    // Ardour at 512 frames: key 0 to 5 exactly on bar 5's downbeat.
    const ChangeCase c{"key", {{16.0, "key", 5.0f}}, 17.0, Automation::splitsBlocks, 512, 120.0, true};
    ASSERT_EQ(play(c), "");
    const auto downbeat =
        std::find_if(heard.begin(), heard.end(), [](const HeardOn& on) { return on.time == 16 * 4 * 6000; });
    ASSERT_NE(downbeat, heard.end());
    EXPECT_EQ(downbeat->pitch, 41);
}
} // namespace
