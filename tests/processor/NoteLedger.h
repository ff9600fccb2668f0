#pragma once

#include "RendererFixture.h"

#include <array>
#include <deque>

// Pairs every note-off with an earlier note-on of the same note and remembers what still sounds.
class NoteLedger
{
  public:
    // Events of one block that starts at the given absolute sample.
    void take(const std::vector<NoteEvent>& events, int64_t blockStart)
    {
        for (const auto& event : events)
        {
            const int64_t time = blockStart + event.offset;
            auto& starts = sounding[static_cast<size_t>(event.note)];
            if (event.on)
            {
                starts.push_back(time);
                ++noteOns;
                continue;
            }
            ++noteOffs;
            if (starts.empty())
            {
                ++unmatchedOffs;
                continue;
            }
            longestNote = std::max(longestNote, time - starts.front());
            starts.pop_front();
        }
    }

    int64_t stillSounding() const
    {
        int64_t count = 0;
        for (const auto& starts : sounding)
            count += static_cast<int64_t>(starts.size());
        return count;
    }

    int64_t noteOns = 0;
    int64_t noteOffs = 0;
    int64_t unmatchedOffs = 0;
    int64_t longestNote = 0;

  private:
    std::array<std::deque<int64_t>, 128> sounding;
};
