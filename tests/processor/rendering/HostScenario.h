#pragma once

#include "PatternModel.h"
#include "TempoMap.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What a host does while it plays the plug-in, told as a user could: its sample rate and blocks, its tempo
// map and what it reports of it, how it rounds its positions, how it loops, and where it locates, stalls or
// stops. ModelHost plays it; judgeHeard tells whether a user would hear anything wrong.

enum class TempoReport
{
    exact,    // the tempo at each block's first sample
    rampStart // inside a ramp, the ramp's start tempo (Ardour 7)
};

enum class LoopStyle
{
    splitsWithoutPoints, // a block ends at the loop end, nothing says where it is (Ardour's LV2)
    splitsWithPoints,    // the same, with the loop's points (Ardour's VST3)
    wrapsInsideBlocks    // blocks keep their size and the loop's points say where the host wraps
};

struct HostLoop
{
    double start; // quarters
    double end;
    LoopStyle style;
};

struct TransportEvent
{
    enum class Kind
    {
        locate, // before block `block`, the host moves to `quarter` and plays on
        stall,  // from block `block` on, for `blocks` blocks, the host's position does not move: it reports
                // the previous block's position again
        stop // from block `block` on, for `blocks` blocks, the transport stops; then it plays from `quarter`
    };
    Kind kind;
    int block;
    int blocks = 0;
    double quarter = 0.0;
};

struct HostScenario
{
    std::string name;
    double sampleRate = 48000.0;
    int blockSize = 512;    // every block's size, or the largest of them when blockSeed is set
    uint64_t blockSeed = 0; // sizes drawn from 1..blockSize with this seed; 0: all blocks blockSize
    std::vector<TempoMap::Section> tempo{{0.0, 120.0, 120.0}};
    TempoReport tempoReport = TempoReport::exact;
    double reportedNoteValue = 1.0; // quarters in the reported beat: 2 reports the tempo in half notes
    int ticksPerQuarter = 0;        // the grid the host rounds its positions to; 0: exact
    std::optional<HostLoop> loop;
    std::vector<TransportEvent> events; // in block order
    double startQuarter = 0.0;
    double seconds = 4.0; // how long the host plays, stops included
    float swing = 0.0f;
    BasslineGen::Pattern pattern;
    int32_t bars = 1;
};

// Everything about the scenario, so that a failing one can be written down as a row of its own.
inline std::ostream& operator<<(std::ostream& out, const HostScenario& scenario)
{
    out << scenario.name << ": " << scenario.sampleRate << " Hz, blocks of " << scenario.blockSize
        << (scenario.blockSeed != 0 ? " at most, seed " + std::to_string(scenario.blockSeed) : std::string())
        << ", tempo";
    for (const auto& section : scenario.tempo)
        out << " " << section.quarter << ":" << section.startBpm << "-" << section.endBpm;
    out << (scenario.tempoReport == TempoReport::exact ? " reported exactly" : " reported at ramp starts")
        << " in notes of " << scenario.reportedNoteValue << " quarters, " << scenario.ticksPerQuarter
        << " ticks a quarter, from quarter " << scenario.startQuarter << " for " << scenario.seconds << " s";
    if (scenario.loop)
        out << ", loop " << scenario.loop->start << "-" << scenario.loop->end << " style "
            << static_cast<int>(scenario.loop->style);
    for (const auto& event : scenario.events)
        out << ", "
            << (event.kind == TransportEvent::Kind::locate  ? "locate"
                : event.kind == TransportEvent::Kind::stall ? "stall"
                                                            : "stop")
            << " at block " << event.block << " (" << event.blocks << " blocks, quarter " << event.quarter
            << ")";
    out << ", swing " << scenario.swing << ", " << scenario.bars << " bars:";
    for (const auto& note : scenario.pattern)
        out << " [" << note.step << " " << note.pitch << " " << note.length << (note.slide ? " slide" : "")
            << "]";
    return out;
}
