#include "HeardJudgement.h"
#include "ModelHost.h"
#include "RandomHostScenario.h"
#include "RendererFixture.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

// Hosts at the end of their passes, and the cases a random search of host behaviour found, each told as the
// host it models. Every note of every pass starts once, within 2 ms; nothing from beyond a loop end plays;
// nothing sounds past a wrap, a locate or a stop; no note is struck while it sounds.
namespace
{
// One bar of sixteen notes, each its own pitch.
BasslineGen::Pattern notePerStep()
{
    BasslineGen::Pattern notes;
    for (int32_t step = 0; step < 16; ++step)
        notes.push_back(makeNote(step, 36 + step));
    return notes;
}

// A note on step 10 that sounds until step 13.6, past a loop end at step 12, where `pitchAtTheLoopStart`
// starts the loop again.
BasslineGen::Pattern longNoteOverTheLoopEnd(int32_t pitchAtTheLoopStart)
{
    return {makeNote(0, pitchAtTheLoopStart), makeNote(4, 43), makeNote(10, 40, 3.8f)};
}

// The seeds CI searches; TOLVANE_HOST_SEARCH="FIRST:COUNT" searches others.
std::pair<uint64_t, uint64_t> seedsToSearch()
{
    const char* asked = std::getenv("TOLVANE_HOST_SEARCH");
    if (asked == nullptr)
        return {1, 2000};
    const std::string text(asked);
    const auto colon = text.find(':');
    return {std::stoull(text.substr(0, colon)), std::stoull(text.substr(colon + 1))};
}

class HostScenarios : public RendererTest
{
  protected:
    // TOLVANE_HOST_TRACE=1 writes the blocks of every scenario that fails.
    std::string play(const HostScenario& scenario)
    {
        loadIntoAnotherHost();
        auto faults = judgeHeard(ModelHost(scenario, *processor, playHead).play());
        if (!faults.empty() && std::getenv("TOLVANE_HOST_TRACE") != nullptr)
        {
            loadIntoAnotherHost();
            ModelHost host(scenario, *processor, playHead);
            host.traceTo(std::cout);
            host.play();
        }
        return faults;
    }
};

TEST_F(HostScenarios, EveryNoteOncePerPassOnTimeAndNothingSoundsPastTheTimelinesBreaks)
{
    std::vector<HostScenario> scenarios;
    // A note sounds at every wrap of a three-quarter loop: the loop start's note has its pitch, or another.
    for (const auto style :
         {LoopStyle::splitsWithoutPoints, LoopStyle::splitsWithPoints, LoopStyle::wrapsInsideBlocks})
        for (const int blockSize : {512, 1024})
            for (const int32_t pitch : {40, 36})
            {
                HostScenario scenario;
                scenario.name = "a note sounds at the wrap, pitch " + std::to_string(pitch) +
                                " starts the loop, " + std::to_string(blockSize) + " samples, loop style " +
                                std::to_string(static_cast<int>(style));
                scenario.blockSize = blockSize;
                scenario.ticksPerQuarter = 1920;
                scenario.loop = HostLoop{0.0, 3.0, style};
                scenario.seconds = 8.0;
                scenario.pattern = longNoteOverTheLoopEnd(pitch);
                scenarios.push_back(scenario);
            }
    // A host that wraps inside its blocks and rounds its positions reports now and then a block at the loop
    // end exactly: it truly starts a few samples before it.
    {
        HostScenario scenario;
        scenario.name = "a block reported at the loop end exactly, 121 BPM, 500 samples";
        scenario.blockSize = 500;
        scenario.tempo = {{0.0, 121.0, 121.0}};
        scenario.ticksPerQuarter = 1920;
        scenario.loop = HostLoop{0.0, 3.0, LoopStyle::wrapsInsideBlocks};
        scenario.seconds = 600 * 3.0 * 60.0 / 121.0;
        scenario.swing = 0.3f;
        scenario.pattern = notePerStep();
        scenarios.push_back(scenario);
    }
    // Loops shorter than a block.
    for (const int ticks : {0, 1920})
        for (const double loopQuarters : {1.0, 0.3})
        {
            HostScenario scenario;
            scenario.name = "a loop of " + std::to_string(loopQuarters) +
                            " quarters in 8192-sample blocks, ticks " + std::to_string(ticks);
            scenario.sampleRate = 22050.0;
            scenario.blockSize = 8192;
            scenario.tempo = {{0.0, 240.0, 240.0}};
            scenario.ticksPerQuarter = ticks;
            scenario.loop = HostLoop{1.0, 1.0 + loopQuarters, LoopStyle::wrapsInsideBlocks};
            scenario.seconds = 30.0;
            scenario.swing = 0.3f;
            scenario.pattern = notePerStep();
            scenarios.push_back(scenario);
        }
    for (const auto& scenario : scenarios)
        EXPECT_EQ(play(scenario), "") << scenario;
}
TEST_F(HostScenarios, RandomHostsPlayEveryNoteOncePerPassOnTime)
{
    const auto [first, count] = seedsToSearch();
    for (uint64_t seed = first; seed < first + count; ++seed)
    {
        const auto scenario = randomHostScenario(seed);
        EXPECT_EQ(play(scenario), "") << scenario;
    }
}
// What the search found, each seed with what it showed; the generator keeps each seed's scenario.
TEST_F(HostScenarios, WhatTheSearchFoundStaysMended)
{
    const std::pair<uint64_t, const char*> found[] = {
        {546, "a host reporting its ramps' start tempo: a note started again after a wrap"},
        {615, "a host reporting its ramps' start tempo, blocks of up to 2048: a note missing after a wrap"},
        {1148,
         "a tempo in half notes, a 3-sample first block after a stop: the pace taken from a motion smaller "
         "than the host's rounding, notes late"},
        {1263, "a host reporting its ramps' start tempo, varying blocks: notes struck twice"},
        {1657,
         "a loop split at its end inside a stale ramp: the motion across the wrap taken for the pace after "
         "it, a jump, notes missing"},
        {2928, "16-sample blocks at 96 kHz, exact ramps: a note struck twice"},
        {3685,
         "a wrap placed at a block's last sample, then a block reported at the loop end (rounded): the loop "
         "start's note twice"},
        {3826, "a stale ramp across a loop: a note struck twice every pass"},
        {3933,
         "passes of a short loop drifting in a steep ramp: a wrap at the blocks' boundary taken for a pace"},
        {4528, "a host reporting its ramps' start tempo across tempo steps: a note struck twice every pass"},
        {7475,
         "a loop of 1.25 steps split at its end with rounded positions: a pace measured over a few samples, "
         "notes by the thousand"},
        {7581, "a host reporting its ramps' start tempo, varying blocks: notes missing after locates"},
    };
    for (const auto& [seed, finding] : found)
        EXPECT_EQ(play(randomHostScenario(seed)), "") << finding << "\n" << randomHostScenario(seed);
}
} // namespace
