#pragma once

#include "NoteTiming.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// The note-ons a pattern owes the host over a run of blocks, checked against the ones it got: each due
// note-on must come exactly once, at the sample nearest its exact time.
class DueNoteOns
{
  public:
    struct Block
    {
        const BasslineGen::Pattern& notes;
        double loopSteps;
        double swingOffset;
        double hostSteps; // the position the host reported, in steps
        int numSamples;
        double samplesPerStep; // as the tempo and rate of this block give it
        int64_t firstSample;   // on the host's sample clock
    };

    // continues: the block follows the previous one without a jump, a stop or a pattern change, and the
    // previous one was expected too. Only then, and at an unchanged tempo and rate, must a start on their
    // shared boundary come exactly once; elsewhere a start at a block's edges may fall on either side.
    void expect(const Block& block, bool continues)
    {
        if (!continues)
            ++stretch;
        const bool seamless = continues && block.samplesPerStep == previousSamplesPerStep;
        // The renderer begins a block half a sample early: of this tempo after a jump, of the previous
        // block's when it carries on from there (a start between the two arrives at the first sample).
        const double carried =
            previousSamplesPerStep > 0.0 ? -0.5 * block.samplesPerStep / previousSamplesPerStep : -0.5;
        const double low = std::min(carried, -0.5) - kHair;
        const double startEdge = std::max(carried, -0.5) + kHair;
        const double high = block.numSamples - 0.5 + kHair;
        for (size_t index = 0; index < block.notes.size(); ++index)
        {
            const double start = noteTiming(block.notes, index, block.loopSteps, block.swingOffset).start;
            const double firstStep = block.hostSteps + low / block.samplesPerStep;
            for (auto pass = static_cast<int64_t>(std::floor((firstStep - start) / block.loopSteps));; ++pass)
            {
                const double offset =
                    (start + static_cast<double>(pass) * block.loopSteps - block.hostSteps) *
                    block.samplesPerStep;
                if (offset >= high)
                    break;
                if (offset < low)
                    continue;
                const bool onStartEdge = offset < startEdge;
                const bool onEndEdge = offset >= block.numSamples - 0.5 - kHair;
                const bool required = onStartEdge ? seamless : !onEndEdge;
                auto& due = dues[{stretch, index, pass}];
                due.pitch = block.notes[index].pitch;
                if (due.tolerance == 0.0)
                    due.time = static_cast<double>(block.firstSample) + offset;
                due.required |= required;
                due.tolerance = std::max({due.tolerance, 0.5 + kHair, -offset + kHair});
                due.deferral = std::max(due.deferral, block.samplesPerStep * kLongestDeferralSteps);
            }
        }
        previousSamplesPerStep = block.samplesPerStep;
    }

    // A block that owes nothing, at its samples per step as the renderer counts them.
    void passed(double samplesPerStep)
    {
        if (std::isfinite(samplesPerStep))
            previousSamplesPerStep = samplesPerStep;
    }

    void heard(int pitch, int64_t time) { heardOns.push_back({pitch, time}); }

    // "" when every note-on came exactly once where it was due, else the first faults.
    std::string faults()
    {
        std::multimap<std::pair<int, double>, Due*> byTime;
        for (auto& [key, due] : dues)
            byTime.insert({{due.pitch, due.time}, &due});
        std::ostringstream out;
        int shown = 0;
        for (const auto& [pitch, time] : heardOns)
        {
            const auto t = static_cast<double>(time);
            Due* match = nullptr;
            for (auto it = byTime.lower_bound({pitch, t - kLargestTolerance});
                 it != byTime.end() && it->first <= std::make_pair(pitch, t + kLargestTolerance); ++it)
            {
                Due& due = *it->second;
                const double late = t - due.time;
                if (!due.matched && late >= -due.tolerance && late <= due.tolerance + due.deferral &&
                    (match == nullptr || std::abs(due.time - t) < std::abs(match->time - t)))
                    match = &due;
            }
            if (match != nullptr)
                match->matched = true;
            else if (++shown <= kShownFaults)
                out << "unexpected note-on " << pitch << " at " << time << "; ";
        }
        for (const auto& [key, due] : dues)
            if (due.required && !due.matched && ++shown <= kShownFaults)
                out << "missing note-on " << due.pitch << " at " << due.time << "; ";
        return out.str();
    }

    size_t dueCount() const { return dues.size(); }

  private:
    struct Due
    {
        int pitch = 0;
        double time = 0.0;
        double tolerance = 0.0;
        double deferral = 0.0; // how much later it may come
        bool required = false;
        bool matched = false;
    };

    struct Heard
    {
        int pitch;
        int64_t time;
    };

    static constexpr double kHair = 1.0e-3; // samples
    // After a host has strayed from its predicted position (a clamped tempo, say), a start within 1/1920
    // quarter of a block's end waits for the next block.
    static constexpr double kLongestDeferralSteps = 4.0 / 1920.0;
    // Half a sample of the slowest tempo at the lowest rate, counted at the fastest tempo and highest rate,
    // plus the longest deferral: 1/1920 quarter at 20 BPM and 192 kHz.
    static constexpr double kLargestTolerance = 256.0 + 300.0;
    static constexpr int kShownFaults = 8;

    int64_t stretch = 0;
    double previousSamplesPerStep = 0.0;
    std::map<std::tuple<int64_t, size_t, int64_t>, Due> dues;
    std::vector<Heard> heardOns;
};
