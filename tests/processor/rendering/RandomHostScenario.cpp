#include "RandomHostScenario.h"

#include "PatternSupport.h"
#include "SplitMix.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
// Positions, loop points and locate targets lie on a grid both 960 and 1920 a quarter hold, as a host's own.
constexpr double kGridQuarters = 1.0 / 16.0;
// Keeps a scenario's cost in hand: at most about this many blocks.
constexpr double kMostBlocks = 40000.0;
// The longest block of a host that reports a stale tempo inside ramps: 2048 samples at 44.1 kHz.
constexpr double kStaleHostBlockSeconds = 2048.0 / 44100.0;

double onGrid(double quarters)
{
    return std::floor(quarters / kGridQuarters) * kGridQuarters;
}

std::vector<TempoMap::Section> randomTempoMap(SplitMix& random, double lowest, double highest)
{
    std::vector<TempoMap::Section> sections;
    double quarter = 0.0;
    double bpm = random.real(lowest, highest);
    const int count = random.between(1, 4);
    for (int i = 0; i < count; ++i)
    {
        const bool last = i + 1 == count;
        const bool ramp = !last && random.chance(0.4);
        const double end = ramp ? random.real(lowest, highest) : bpm;
        sections.push_back({quarter, bpm, end});
        quarter += onGrid(random.real(1.0, 24.0)) + kGridQuarters;
        // The next section goes on from here or steps to another tempo.
        bpm = random.chance(0.5) ? end : random.real(lowest, highest);
    }
    return sections;
}

double fastestBpm(const std::vector<TempoMap::Section>& sections)
{
    double fastest = 0.0;
    for (const auto& section : sections)
        fastest = std::max({fastest, section.startBpm, section.endBpm});
    return fastest;
}

// A host that reports a stale tempo inside its ramps gives only its motion to go by, block by block: where
// its pace changes by more than a sixteenth inside a block, no motion tells a ramp from a locate. Its ramps
// change the tempo by at most 5 % a block.
void keepRampsGentleWithin(std::vector<TempoMap::Section>& sections, double blockSeconds)
{
    for (size_t i = 0; i + 1 < sections.size(); ++i)
    {
        auto& section = sections[i];
        const double quarters = sections[i + 1].quarter - section.quarter;
        const double seconds = quarters * 60.0 / (0.5 * (section.startBpm + section.endBpm));
        const double mostChange = 0.05 * std::min(section.startBpm, section.endBpm) * seconds / blockSeconds;
        const double change = std::clamp(section.endBpm - section.startBpm, -mostChange, mostChange);
        const double end = section.startBpm + change;
        // The next section went on from this one's end, or stepped from it.
        if (sections[i + 1].startBpm == section.endBpm)
            sections[i + 1].startBpm = end;
        if (sections[i + 1].endBpm == section.endBpm && i + 2 == sections.size())
            sections[i + 1].endBpm = end;
        section.endBpm = end;
    }
}

BasslineGen::Pattern randomPattern(SplitMix& random, int32_t bars)
{
    const double density = random.real(0.1, 0.9);
    const int pitchCycle = random.pick({3, 5, 7, 12, 64});
    BasslineGen::Pattern notes;
    for (int32_t step = 0; step < 16 * bars; ++step)
        if (random.chance(density) || (step == 16 * bars - 1 && notes.empty()))
            notes.push_back(makeNote(step, 30 + step % pitchCycle, static_cast<float>(random.real(0.1, 8.0)),
                                     random.chance(0.1), static_cast<float>(random.real(0.05, 1.0))));
    return notes;
}

std::vector<TransportEvent> randomEvents(SplitMix& random, int blocks, const HostScenario& scenario)
{
    std::vector<TransportEvent> events;
    const auto target = [&]
    {
        if (scenario.loop)
            return onGrid(random.real(scenario.loop->start, scenario.loop->end));
        return onGrid(random.real(0.0, 32.0));
    };
    const int count = random.between(0, 4);
    for (int i = 0; i < count; ++i)
    {
        TransportEvent event{TransportEvent::Kind::locate, random.between(2, std::max(2, blocks - 1))};
        switch (random.between(0, 2))
        {
        case 0: event.quarter = target(); break;
        case 1:
            event.kind = TransportEvent::Kind::stall;
            event.blocks = random.between(1, 20);
            break;
        default:
            event.kind = TransportEvent::Kind::stop;
            event.blocks = random.between(1, 10);
            event.quarter = target();
        }
        events.push_back(event);
    }
    std::sort(events.begin(), events.end(),
              [](const TransportEvent& a, const TransportEvent& b) { return a.block < b.block; });
    return events;
}
} // namespace

HostScenario randomHostScenario(uint64_t seed)
{
    SplitMix random(seed);
    HostScenario scenario;
    scenario.sampleRate = random.pick({22050.0, 40004.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0});
    scenario.blockSize = random.pick({16, 64, 128, 256, 441, 480, 500, 512, 1000, 1024, 2048, 4096, 8192});
    scenario.blockSeed = random.chance(0.3) ? seed * 7919u + 1u : 0u;
    scenario.reportedNoteValue = random.chance(0.8) ? 1.0 : random.pick({0.5, 2.0, 3.0});
    // Every reported tempo stays within what the plug-in plays as it is.
    scenario.tempo = randomTempoMap(random, std::max(30.0, 20.0 * scenario.reportedNoteValue),
                                    std::min(400.0, 999.0 * scenario.reportedNoteValue));
    // A tempo in another note value reaches the plug-in only while it holds: the LV2 clock reads the note
    // value from the host's motion once the tempo changes, and a VST3 host counts in quarters.
    if (scenario.reportedNoteValue != 1.0)
        scenario.tempo.resize(1), scenario.tempo[0].endBpm = scenario.tempo[0].startBpm;
    scenario.tempoReport = random.chance(0.5) ? TempoReport::exact : TempoReport::rampStart;
    scenario.ticksPerQuarter = random.pick({0, 960, 1920});
    // A tempo in another note value comes only through the LV2 clock before it has learnt the note value,
    // from hosts that give no loop points.
    const bool noteValueOfItsOwn = scenario.reportedNoteValue != 1.0;
    if (random.chance(0.6))
    {
        const double start = onGrid(random.real(0.0, 16.0));
        double length = random.chance(0.2) ? onGrid(random.real(0.0, 1.0)) + kGridQuarters
                                           : onGrid(random.real(1.0, 16.0));
        // A host that reports a stale tempo (Ardour) splits its blocks at the loop end.
        auto style = scenario.tempoReport == TempoReport::rampStart
                         ? random.pick({LoopStyle::splitsWithoutPoints, LoopStyle::splitsWithPoints})
                         : random.pick({LoopStyle::splitsWithoutPoints, LoopStyle::splitsWithPoints,
                                        LoopStyle::wrapsInsideBlocks});
        if (noteValueOfItsOwn)
            style = LoopStyle::splitsWithoutPoints;
        // Without loop points, a loop no longer than a block is reported at its start block after block, as a
        // host that stalls would report it.
        if (style == LoopStyle::splitsWithoutPoints)
            length = std::max(length, onGrid(2.0 * scenario.blockSize / scenario.sampleRate *
                                             fastestBpm(scenario.tempo) / 60.0) +
                                          kGridQuarters);
        scenario.loop = HostLoop{start, start + length, style};
        scenario.startQuarter = onGrid(random.real(std::max(0.0, start - 2.0), start + length));
    }
    else
    {
        scenario.startQuarter = onGrid(random.real(0.0, 16.0));
    }
    if (scenario.tempoReport == TempoReport::rampStart)
    {
        // Ardour's: blocks of at most 2048 samples at 44.1 kHz or more.
        scenario.blockSize =
            std::min(scenario.blockSize, static_cast<int>(scenario.sampleRate * kStaleHostBlockSeconds));
        keepRampsGentleWithin(scenario.tempo, scenario.blockSize / scenario.sampleRate);
    }
    const double averageBlock = scenario.blockSeed == 0 ? scenario.blockSize : 0.5 * scenario.blockSize;
    scenario.seconds = std::min(random.real(3.0, 20.0), kMostBlocks * averageBlock / scenario.sampleRate);
    scenario.events = randomEvents(
        random, static_cast<int>(scenario.seconds * scenario.sampleRate / averageBlock), scenario);
    scenario.swing = static_cast<float>(random.between(0, 100)) / 100.0f;
    scenario.bars = random.pick({1, 1, 2, 4});
    scenario.pattern = randomPattern(random, scenario.bars);

    std::ostringstream name;
    name << "random host " << seed;
    scenario.name = name.str();
    return scenario;
}
