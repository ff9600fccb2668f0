#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tolvane::lv2
{
struct Meter
{
    double beatsPerBar = 4.0;
    int beatUnit = 4;

    double quartersPerBar() const { return beatsPerBar * 4.0 / beatUnit; }
    bool operator==(const Meter& other) const
    {
        return beatsPerBar == other.beatsPerBar && beatUnit == other.beatUnit;
    }
    bool operator!=(const Meter& other) const { return !(*this == other); }
};

// Where each bar starts in quarter notes, from the meters the host has named. A host names only the current
// bar's meter, so the quarters of a bar depend on every meter before it: the map keeps the meters of the
// bars it has seen, each as a section that runs until the next one starts, and counts from bar 0 at quarter
// 0. Bars never seen take the meter of the nearest seen bar before them (the first section reaches back to
// bar 0). A bar named with a meter the map does not hold lies past a change the map has not seen: the change
// is placed, between the nearest bars seen with the old and the new meter, where the bar's start comes
// nearest the position the clock expects from its own motion (exact for a change rolled across, and for one
// located past at a tempo the clock knows). Fixed capacity, no allocation: when full, the first or the last
// section, whichever lies farther from the bar being named, is forgotten; its bars are then counted in its
// neighbour's meter, and every other bar keeps its quarters.
class MeterMap
{
  public:
    // Quarters at the start of `bar`, which the host names with `meter`; `expectedStart` is where the clock's
    // motion puts that start, or not a number when it cannot tell.
    double name(int64_t bar, const Meter& meter, double expectedStart)
    {
        if (count == 0 || contradicts(bar, meter))
            startWith(bar, meter);
        const size_t holding = sectionOf(bar);
        Section& section = sections[holding];
        if (section.meter == meter)
        {
            section.seenFrom = std::min(section.seenFrom, bar);
            section.seenTo = std::max(section.seenTo, bar);
        }
        else if (bar > section.seenTo)
            changeAfter(holding, bar, meter, expectedStart);
        else
            changeBefore(holding, bar, meter);
        return startOf(bar);
    }

    bool empty() const { return count == 0; }

    // Quarters at the start of `bar` by the meters seen so far.
    double startOf(int64_t bar) const
    {
        if (count == 0)
            return static_cast<double>(bar) * Meter{}.quartersPerBar();
        const Section& section = sections[sectionOf(bar)];
        return section.startQuarters +
               static_cast<double>(bar - section.startBar) * section.meter.quartersPerBar();
    }

    // The bar in which `quarters` lies.
    int64_t barAt(double quarters) const
    {
        size_t index = 0;
        while (index + 1 < count && sections[index + 1].startQuarters <= quarters)
            ++index;
        const Section& section = count > 0 ? sections[index] : Section{};
        const double bars = (quarters - section.startQuarters) / section.meter.quartersPerBar();
        return section.startBar + static_cast<int64_t>(std::floor(bars + 1.0e-9));
    }

  private:
    static constexpr size_t capacity = 64;

    struct Section
    {
        int64_t startBar = 0;
        double startQuarters = 0.0;
        Meter meter;
        // The bars seen with this meter lie within these.
        int64_t seenFrom = 0;
        int64_t seenTo = 0;
    };

    size_t sectionOf(int64_t bar) const
    {
        size_t index = 0;
        while (index + 1 < count && sections[index + 1].startBar <= bar)
            ++index;
        return index;
    }

    // A bar seen with one meter now named with another: the host's map has changed.
    bool contradicts(int64_t bar, const Meter& meter) const
    {
        const Section& section = sections[sectionOf(bar)];
        return section.meter != meter && bar >= section.seenFrom && bar <= section.seenTo;
    }

    void startWith(int64_t bar, const Meter& meter)
    {
        sections[0] = {0, 0.0, meter, bar, bar};
        count = 1;
    }

    // The change to `meter` lies after the last bar seen in the holding section and no later than `bar`.
    void changeAfter(size_t holding, int64_t bar, const Meter& meter, double expectedStart)
    {
        const Section& old = sections[holding];
        const int64_t earliest = std::max(old.seenTo, old.startBar) + 1;
        int64_t change = bar;
        const double oldBar = old.meter.quartersPerBar();
        const double newBar = meter.quartersPerBar();
        if (std::isfinite(expectedStart) && oldBar != newBar)
        {
            // The bar's start moves by the bars' difference for each bar the change comes earlier.
            const double sameUntilBar =
                old.startQuarters + static_cast<double>(bar - old.startBar) * oldBar - expectedStart;
            const double earlier = std::round(sameUntilBar / (oldBar - newBar));
            change =
                bar - static_cast<int64_t>(std::clamp(earlier, 0.0, static_cast<double>(bar - earliest)));
        }
        insert(holding + 1, {change, 0.0, meter, bar, bar});
    }

    // The bars from the holding section's start up to a change after `bar` and no later than the first bar
    // seen with the old meter have `meter`; where exactly does not move `bar`, so the change is put there.
    void changeBefore(size_t holding, int64_t bar, const Meter& meter)
    {
        Section moved = sections[holding];
        const Section earlier{moved.startBar, 0.0, meter, bar, bar};
        moved.startBar = moved.seenFrom;
        sections[holding] = earlier;
        insert(holding + 1, moved);
    }

    void insert(size_t at, const Section& section)
    {
        if (count == capacity)
        {
            const bool dropFirst = at > count / 2;
            if (dropFirst)
            {
                for (size_t i = 1; i < count; ++i)
                    sections[i - 1] = sections[i];
                --at;
            }
            --count;
        }
        for (size_t i = count; i > at; --i)
            sections[i] = sections[i - 1];
        sections[at] = section;
        ++count;
        mergeAndCount();
    }

    // Joins neighbours of one meter and counts each section's start from the one before.
    void mergeAndCount()
    {
        size_t kept = 1;
        for (size_t i = 1; i < count; ++i)
        {
            Section& previous = sections[kept - 1];
            if (sections[i].meter == previous.meter)
            {
                previous.seenFrom = std::min(previous.seenFrom, sections[i].seenFrom);
                previous.seenTo = std::max(previous.seenTo, sections[i].seenTo);
                continue;
            }
            sections[i].startQuarters =
                previous.startQuarters + static_cast<double>(sections[i].startBar - previous.startBar) *
                                             previous.meter.quartersPerBar();
            sections[kept++] = sections[i];
        }
        count = kept;
    }

    std::array<Section, capacity> sections{};
    size_t count = 0;
};
} // namespace tolvane::lv2
