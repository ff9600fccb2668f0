#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

// A host's tempo map: sections that each start at a quarter at one tempo and change evenly in time to their
// end tempo by the next section's start; the last section holds its start tempo. Starts at quarter 0.
class TempoMap
{
  public:
    struct Section
    {
        double quarter;
        double startBpm;
        double endBpm;
    };

    explicit TempoMap(std::vector<Section> sectionsIn) : sections(std::move(sectionsIn))
    {
        double seconds = 0.0;
        for (size_t i = 0; i < sections.size(); ++i)
        {
            startSeconds.push_back(seconds);
            if (i + 1 < sections.size())
                seconds += (sections[i + 1].quarter - sections[i].quarter) * 60.0 /
                           (0.5 * (sections[i].startBpm + sections[i].endBpm));
        }
    }

    double quartersAt(double seconds) const
    {
        const size_t i = sectionAt(seconds, startSeconds);
        const double t = seconds - startSeconds[i];
        return sections[i].quarter + (sections[i].startBpm * t + 0.5 * slope(i) * t * t) / 60.0;
    }

    double secondsAt(double quarters) const
    {
        std::vector<double> starts;
        for (const auto& section : sections)
            starts.push_back(section.quarter);
        const size_t i = sectionAt(quarters, starts);
        const double q = quarters - sections[i].quarter;
        const double bpm = sections[i].startBpm;
        const double s = slope(i);
        // The root of bpm·t + s·t²/2 = 60·q, written so that a slope near 0 loses no precision.
        return startSeconds[i] + 2.0 * 60.0 * q / (std::sqrt(bpm * bpm + 2.0 * s * 60.0 * q) + bpm);
    }

    double bpmAt(double seconds) const
    {
        const size_t i = sectionAt(seconds, startSeconds);
        return sections[i].startBpm + slope(i) * (seconds - startSeconds[i]);
    }

    // What Ardour 7 reports inside a ramp.
    double sectionBpmAt(double seconds) const { return sections[sectionAt(seconds, startSeconds)].startBpm; }

    // Where each section after the first starts, in seconds.
    std::vector<double> changes() const { return {startSeconds.begin() + 1, startSeconds.end()}; }

  private:
    static size_t sectionAt(double value, const std::vector<double>& starts)
    {
        size_t i = 0;
        while (i + 1 < starts.size() && value >= starts[i + 1])
            ++i;
        return i;
    }

    double slope(size_t i) const
    {
        if (i + 1 >= sections.size())
            return 0.0;
        return (sections[i].endBpm - sections[i].startBpm) / (startSeconds[i + 1] - startSeconds[i]);
    }

    std::vector<Section> sections;
    std::vector<double> startSeconds;
};
