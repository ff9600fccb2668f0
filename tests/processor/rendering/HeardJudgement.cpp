#include "HeardJudgement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <queue>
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

// Each pitch's heard starts against its due ones. In time order, each heard start explains the open due start
// whose window closes first, which pairs as many as any pairing can; then a due start that must be heard and
// was left takes a heard start in its window from one that only may be. A due start that must be heard and
// explains none, and a heard start that none is due for, are faults.
void judgeStarts(const std::vector<ExpectedStart>& expected, const std::vector<HeardEvent>& heard,
                 Faults& faults)
{
    std::map<int, std::vector<ExpectedStart>> due;
    std::map<int, std::vector<double>> came;
    for (const auto& start : expected)
        due[start.pitch].push_back(start);
    for (const auto& event : heard)
        if (event.on)
            came[event.pitch].push_back(static_cast<double>(event.sample));

    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    for (auto& entry : due)
    {
        // Named, not bound: the lambdas below capture them.
        const int pitch = entry.first;
        const auto& starts = entry.second;
        const auto& samples = came[pitch];
        const auto opens = [&](size_t i) { return starts[i].sample - starts[i].tolerance; };
        const auto closes = [&](size_t i) { return starts[i].sample + starts[i].tolerance; };
        std::vector<size_t> byOpening(starts.size());
        for (size_t i = 0; i < starts.size(); ++i)
            byOpening[i] = i;
        std::sort(byOpening.begin(), byOpening.end(),
                  [&](size_t a, size_t b) { return opens(a) < opens(b); });

        std::vector<size_t> explains(samples.size(), kNone); // the due start each heard one explains
        std::vector<bool> explained(starts.size(), false);
        const auto closesLater = [&](size_t a, size_t b) { return closes(a) > closes(b); };
        std::priority_queue<size_t, std::vector<size_t>, decltype(closesLater)> open(closesLater);
        size_t next = 0;
        for (size_t h = 0; h < samples.size(); ++h)
        {
            for (; next < byOpening.size() && opens(byOpening[next]) <= samples[h]; ++next)
                open.push(byOpening[next]);
            while (!open.empty() && closes(open.top()) < samples[h])
                open.pop();
            if (open.empty())
                continue;
            explains[h] = open.top();
            explained[open.top()] = true;
            open.pop();
        }
        for (size_t i = 0; i < starts.size(); ++i)
        {
            if (explained[i] || starts[i].optional)
                continue;
            for (size_t h = 0; h < samples.size() && !explained[i]; ++h)
                if (samples[h] >= opens(i) && samples[h] <= closes(i) && explains[h] != kNone &&
                    starts[explains[h]].optional)
                {
                    explained[explains[h]] = false;
                    explains[h] = i;
                    explained[i] = true;
                }
            if (!explained[i])
                faults.add() << "note " << pitch << " due at " << starts[i].sample << " (within "
                             << starts[i].tolerance << ") not heard";
        }
        for (size_t h = 0; h < samples.size(); ++h)
            if (explains[h] == kNone)
                faults.add() << "note " << pitch << " heard at " << samples[h] << ", where none was due";
    }
    for (const auto& [pitch, samples] : came)
        if (due.count(pitch) == 0)
            for (const auto sample : samples)
                faults.add() << "note " << pitch << " heard at " << sample << ", where none was due";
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
