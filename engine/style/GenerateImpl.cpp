/*
 * Runs the style engine for one pattern. It sets up the run, builds the base bar, draws a form and
 * builds the other sections unless only one bar is wanted. It then copies out the section for each
 * bar's label in layout order. Stats are gathered locally and copied out only when the caller
 * passes somewhere to put them.
 */
#include "style/GenerateImpl.h"

#include "style/BaseBar.h"
#include "style/Forms.h"
#include "style/RunSetup.h"
#include "style/Sections.h"

#include <algorithm>

namespace BasslineGen::style
{

namespace
{

constexpr int32_t kRiseBarCount = 8;
constexpr size_t kRiseBar = 6;

// The seventh of eight bars swells towards the last bar's turnaround: up to 12 % by the bar's end.
void riseThrough(Bar& bar)
{
    for (AbstractNote& note : bar)
        note.velX127 = std::min(127, ((1000 + 8 * note.step) * note.velX127) / 1000);
}

} // namespace

std::vector<std::vector<AbstractNote>> generateImpl(Genre genre, int bars, uint32_t seed, const Knobs& knobs,
                                                    int* rhythmSignature, GenerateStats* stats)
{
    // The engine's own entry point always uses the never-copy tests.
    return generateWithTests(genre, bars, seed, knobs, rhythmSignature, stats, kNeverCopyTests);
}

std::vector<std::vector<AbstractNote>> generateWithTests(Genre genre, int bars, uint32_t seed,
                                                         const Knobs& knobs, int* rhythmSignature,
                                                         GenerateStats* stats, const AttemptTests& tests)
{
    GenerateStats runStats;
    const RunSetup run = prepareRun(genre, seed, knobs);
    runStats.prototypePath = run.prototypePath;
    runStats.modelClass = run.modelClass;

    const BaseBar base = buildBaseBar(run, tests, runStats);
    const Form form = drawForm(run);
    runStats.form = form.index;

    SectionStore sections{};
    // With one bar, only slot 0 is filled and read. Otherwise buildSections returns a whole new
    // store that replaces this one.
    sections[0] = base.bar;
    if (bars != 1)
        sections = buildSections(run, base.bar, form, tests, runStats);

    std::vector<std::vector<AbstractNote>> out;
    for (const int32_t label : layoutFor(bars, form))
        out.push_back(sections[label]);
    if (bars == kRiseBarCount)
        riseThrough(out[kRiseBar]);

    *rhythmSignature = base.rhythmSignature;
    if (stats != nullptr)
        *stats = runStats;
    return out;
}

} // namespace BasslineGen::style
