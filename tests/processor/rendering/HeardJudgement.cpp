#include "HeardJudgement.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>

namespace
{
constexpr int kFaultsShown = 6;

struct SoundedNote
{
    int pitch;
    int64_t on;
    int64_t off;
};

class Faults
{
  public:
    std::ostream& add()
    {
        ++count;
        if (count <= kFaultsShown)
            return shown << (count > 1 ? "; " : "");
        return discarded.str(""), discarded;
    }

    std::string text() const
    {
        if (count == 0)
            return "";
        std::ostringstream out;
        out << count << " fault(s): " << shown.str();
        return out.str();
    }

  private:
    int count = 0;
    std::ostringstream shown;
    std::ostringstream discarded;
};

// Pairs every note-off with the note it ends; a note-on of a note that sounds, or a note-off of one that
// does not, is a fault.
std::vector<SoundedNote> soundedNotes(const std::vector<HeardEvent>& heard, Faults& faults)
{
    std::vector<SoundedNote> notes;
    std::array<int64_t, 128> soundingSince{};
    soundingSince.fill(-1);
    for (const auto& event : heard)
    {
        auto& since = soundingSince[static_cast<size_t>(event.pitch)];
        if (event.on)
        {
            if (since >= 0)
                faults.add() << "note " << event.pitch << " struck at " << event.sample
                             << " while it sounds since " << since;
            since = event.sample;
            continue;
        }
        if (since < 0)
        {
            faults.add() << "note-off of note " << event.pitch << " at " << event.sample
                         << ", which does not sound";
            continue;
        }
        notes.push_back({event.pitch, since, event.sample});
        since = -1;
    }
    for (size_t pitch = 0; pitch < soundingSince.size(); ++pitch)
        if (soundingSince[pitch] >= 0)
            faults.add() << "note " << pitch << " from " << soundingSince[pitch] << " never ends";
    return notes;
}

void judgeBreaks(const std::vector<SoundedNote>& notes, const std::vector<TimelineBreak>& breaks,
                 Faults& faults)
{
    for (const auto& timelineBreak : breaks)
        for (const auto& note : notes)
            // A start within the tolerance before the break may be the next pass's, placed early by a
            // rounding.
            if (static_cast<double>(note.on) <
                    static_cast<double>(timelineBreak.sample) - timelineBreak.tolerance &&
                static_cast<double>(note.off) >
                    static_cast<double>(timelineBreak.sample) + timelineBreak.tolerance)
                faults.add() << "note " << note.pitch << " from " << note.on << " sounds past the "
                             << timelineBreak.what << " at " << timelineBreak.sample << ", until "
                             << note.off;
}

// Each pitch's due starts against its heard ones, both in time order.
void judgeStarts(const std::vector<ExpectedStart>& expected, const std::vector<HeardEvent>& heard,
                 Faults& faults)
{
    std::map<int, std::vector<ExpectedStart>> due;
    std::map<int, std::vector<int64_t>> came;
    for (const auto& start : expected)
        due[start.pitch].push_back(start);
    for (const auto& event : heard)
        if (event.on)
            came[event.pitch].push_back(event.sample);
    for (auto& [pitch, starts] : due)
        std::sort(starts.begin(), starts.end(),
                  [](const ExpectedStart& a, const ExpectedStart& b) { return a.sample < b.sample; });

    const auto unexpected = [&](int pitch, int64_t sample)
    { faults.add() << "note " << pitch << " heard at " << sample << ", where none was due"; };
    for (auto& [pitch, samples] : came)
    {
        const auto& starts = due[pitch];
        size_t next = 0;
        for (const auto& start : starts)
        {
            size_t match = next;
            while (match < samples.size() &&
                   static_cast<double>(samples[match]) < start.sample - start.tolerance)
                ++match;
            const bool heardInTime = match < samples.size() &&
                                     static_cast<double>(samples[match]) <= start.sample + start.tolerance;
            if (!heardInTime)
            {
                if (!start.optional)
                    faults.add() << "note " << pitch << " due at " << start.sample << " (within "
                                 << start.tolerance << ") not heard";
                continue;
            }
            for (; next < match; ++next)
                unexpected(pitch, samples[next]);
            next = match + 1;
        }
        for (; next < samples.size(); ++next)
            unexpected(pitch, samples[next]);
    }
    for (const auto& [pitch, starts] : due)
        if (came.count(pitch) == 0)
            for (const auto& start : starts)
                if (!start.optional)
                    faults.add() << "note " << pitch << " due at " << start.sample << " never heard";
}
} // namespace

std::string judgeHeard(const HostRecord& record)
{
    Faults faults;
    const auto notes = soundedNotes(record.heard, faults);
    judgeBreaks(notes, record.breaks, faults);
    judgeStarts(record.expected, record.heard, faults);
    return faults.text();
}
