// Runs the style engine over many seeds for every genre at the genre's presets and prints how often the
// attempt loops fall back, how often base bars start on the root, how busy the bars are, how varied the
// patterns are and how often the never-copy guard rejects an attempt.
//
// Usage: style_analysis [seeds per genre = 2000] [bars = 8]

#include "BasslineGen.h"
#include "style/KnobPercent.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

using BasslineGen::style::AbstractNote;
using BasslineGen::style::GenerateStats;
using BasslineGen::style::Knobs;

const char* const kGenreNames[BasslineGen::kNumGenres] = {"Deep House",   "Tech House",   "Bass House",
                                                          "Afro / Latin", "Techno",       "Melodic / Prog",
                                                          "UKG / 2-Step", "Electro House"};

Knobs presetKnobs(BasslineGen::Genre genre)
{
    return BasslineGen::style::knobsFrom(BasslineGen::genrePreset(genre));
}

// Counts a bar only when its first stored note sits on step 0, is not a ghost, and has a degree
// that is a multiple of 7. That includes -7, since -7 % 7 is 0 in C++, but not -3.
bool rootOnDownbeat(const std::vector<AbstractNote>& bar)
{
    return !bar.empty() && bar.front().step == 0 && !bar.front().ghost && bar.front().degree % 7 == 0;
}

using NoteKey = std::tuple<int32_t, int32_t, int32_t, int32_t, bool, bool>;

// Rhythm and degrees only: what a listener tells apart.
std::vector<std::pair<int32_t, int32_t>> shape(const std::vector<std::vector<AbstractNote>>& bars)
{
    // Each note's position is measured from the start of the pattern as bar * 16 + step. For
    // example, step 4 of bar 2 becomes 36. This way, the same step in different bars stays
    // distinct.
    std::vector<std::pair<int32_t, int32_t>> out;
    for (size_t b = 0; b < bars.size(); ++b)
        for (const AbstractNote& n : bars[b])
            out.emplace_back(static_cast<int32_t>(b) * 16 + n.step, n.degree);
    return out;
}

// Keeps every note field, so two runs that differ only in velocity, length, slide or ghost still
// count as different patterns.
std::vector<NoteKey> flatten(const std::vector<std::vector<AbstractNote>>& bars)
{
    std::vector<NoteKey> keys;
    for (size_t b = 0; b < bars.size(); ++b)
        for (const AbstractNote& n : bars[b])
            keys.emplace_back(static_cast<int32_t>(b) * 16 + n.step, n.degree, n.lenX100, n.velX127, n.slide,
                              n.ghost);
    return keys;
}

// Running sums for one genre. A fresh instance is made for each genre, so nothing carries over
// between rows.
struct Totals
{
    int runs = 0;
    int prototypeRuns = 0;
    int baseFallbacks = 0;
    int sectionFallbacks = 0;
    int rootDownbeats = 0;
    long notes = 0;
    long bars = 0;
    long baseNotes = 0;
    long baseAttempts = 0;
    long baseBlocked = 0;
    long baseRootless = 0;
    long sectionAttempts = 0;
    long sectionBlocked = 0;
    long seamBlocked = 0;
    int runsWithRejection = 0;
    // The sets hold only distinct values, so their sizes divided by runs give the dist%, distB%
    // and shape percentages. Identical outputs from different seeds count once.
    std::set<std::vector<NoteKey>> patterns;
    std::set<std::vector<NoteKey>> baseBars;
    std::set<std::vector<std::pair<int32_t, int32_t>>> shapes;
};

double pct(long part, long whole)
{
    // Returns 0 when whole is 0 instead of dividing by zero. For example, pct(3, 2000) gives 0.15.
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

double ratio(long part, long whole)
{
    // Same zero guard as pct, without the scaling by 100.
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// A whole positive decimal number, or 0 for anything else (such as "--help").
int parseCount(const char* text)
{
    char* end = nullptr;
    // The value is accepted only when strtol consumed at least one character and reached the end
    // of the text. That rejects "12x" and "". The value must also lie in 1..1000000, and an
    // overflowing input reports LONG_MAX, which fails that bound.
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= 1000000 ? static_cast<int>(value) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A missing argument takes its default. A given argument that fails to parse becomes 0, which
    // the check below turns into the usage message.
    const int seeds = argc > 1 ? parseCount(argv[1]) : 2000;
    const int barCount = argc > 2 ? parseCount(argv[2]) : 8;
    // A third argument, or any count that parsed to 0, prints usage and exits with status 2.
    if (argc > 3 || seeds == 0 || barCount == 0)
    {
        std::fprintf(stderr, "usage: style_analysis [seeds per genre = 2000] [bars = 8]\n");
        return 2;
    }
    std::printf("%d seeds per genre, %d bars, genre presets, randomness 40\n\n", seeds, barCount);
    std::printf("%-15s %6s %6s %6s %7s %6s %6s %7s %7s %7s %7s %7s %7s %7s\n", "genre", "proto%", "baseFB",
                "secFB%", "root0%", "n/bar", "n/base", "dist%", "distB%", "baseAt", "blkB", "rootB", "blkS",
                "seamS");
    // The loop index doubles as the Genre value and as the index into kGenreNames. Entry g must
    // therefore name the genre static_cast<Genre>(g).
    for (int g = 0; g < BasslineGen::kNumGenres; ++g)
    {
        const auto genre = static_cast<BasslineGen::Genre>(g);
        const Knobs knobs = presetKnobs(genre);
        Totals t;
        // Seeds run from 1 to seeds, so every genre is driven by the same list of seeds.
        for (int i = 1; i <= seeds; ++i)
        {
            int signature = 0;
            GenerateStats stats;
            const auto bars = BasslineGen::style::generateImpl(genre, barCount, static_cast<uint32_t>(i),
                                                               knobs, &signature, &stats);
            ++t.runs;
            t.prototypeRuns += stats.prototypePath ? 1 : 0;
            t.baseFallbacks += stats.baseBarFellBack ? 1 : 0;
            t.sectionFallbacks += stats.sectionsFellBack ? 1 : 0;
            // The first output bar is treated as the base bar here, in the base-note count and in
            // distB%.
            t.rootDownbeats += rootOnDownbeat(bars.front()) ? 1 : 0;
            for (const auto& bar : bars)
                t.notes += static_cast<long>(bar.size());
            t.bars += static_cast<long>(bars.size());
            t.baseNotes += static_cast<long>(bars.front().size());
            t.baseAttempts += stats.baseBarAttempts;
            t.baseBlocked += stats.baseBarBlocked;
            t.baseRootless += stats.baseBarRootless;
            t.sectionAttempts += stats.sectionAttempts;
            t.sectionBlocked += stats.sectionBlocked;
            t.seamBlocked += stats.seamBlocked;
            // A run counts as rejected when any of the four rejection counters is nonzero. Plain
            // attempts do not count, so a run that succeeds on its first tries adds nothing.
            const bool rejected =
                stats.baseBarBlocked + stats.baseBarRootless + stats.sectionBlocked + stats.seamBlocked > 0;
            t.runsWithRejection += rejected ? 1 : 0;
            t.patterns.insert(flatten(bars));
            // Wrapping the base bar in a one-bar list keeps its positions equal to its raw steps,
            // with no bar offset.
            t.baseBars.insert(flatten({bars.front()}));
            t.shapes.insert(shape(bars));
        }
        // The values are printed in the same order as the header columns, and each rate is divided
        // by runs, except n/bar, which uses output bars.
        std::printf("%-15s %6.1f %6.2f %6.2f %7.1f %6.2f %6.2f %7.1f %7.1f %7.3f %7.3f %7.3f %7.3f %7.3f\n",
                    kGenreNames[g], pct(t.prototypeRuns, t.runs), pct(t.baseFallbacks, t.runs),
                    pct(t.sectionFallbacks, t.runs), pct(t.rootDownbeats, t.runs), ratio(t.notes, t.bars),
                    ratio(t.baseNotes, t.runs), pct(static_cast<long>(t.patterns.size()), t.runs),
                    pct(static_cast<long>(t.baseBars.size()), t.runs), ratio(t.baseAttempts, t.runs),
                    ratio(t.baseBlocked, t.runs), ratio(t.baseRootless, t.runs),
                    ratio(t.sectionBlocked, t.runs), ratio(t.seamBlocked, t.runs));
        std::printf("%-15s runs with any rejection %.1f %%, section attempts per run %.2f, distinct "
                    "step/degree patterns %.1f %%\n",
                    "", pct(t.runsWithRejection, t.runs), ratio(t.sectionAttempts, t.runs),
                    pct(static_cast<long>(t.shapes.size()), t.runs));
    }
    // The legend for the header abbreviations. Here %% prints a literal percent sign.
    std::printf(
        "\nproto%%  share of runs on the prototype path     baseFB  %% of runs whose base bar fell back\n"
        "secFB%%  %% of runs whose sections fell back       root0%%  %% of base bars with a root on step 0\n"
        "n/bar   notes per output bar                      n/base  notes per base bar\n"
        "dist%%   distinct patterns (all fields) %% of runs distB%%  distinct base bars %% of runs\n"
        "baseAt  base-bar attempts per run\n"
        "blkB/rootB  base-bar attempts per run rejected by the never-copy test / the root test\n"
        "blkS/seamS  section attempts per run rejected by the never-copy bar test / a seam window\n");
    return 0;
}
