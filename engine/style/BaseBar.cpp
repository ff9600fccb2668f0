/*
 * Builds the one bar that every style-engine section derives from. It retries numbered attempts
 * until one passes the blocking test and has a root. The rhythm signature is taken before the knob
 * edits change the bar, so it describes the attempt's unedited rhythm.
 */
#include "style/BaseBar.h"

#include "style/CellPath.h"
#include "style/KnobEdits.h"
#include "style/NoteRules.h"
#include "style/PrototypePath.h"

#include <algorithm>

namespace BasslineGen::style
{

namespace
{

constexpr uint32_t kSignatureModulus = 997;
constexpr size_t kFallbackNotes = 4;

bool hasRoot(const Bar& bar)
{
    // Degrees that are multiples of 7, such as -7, 0 and 7, count as the root in any octave; ghost
    // notes don't count.
    return std::any_of(bar.begin(), bar.end(),
                       [](const AbstractNote& note) { return !note.ghost && note.degree % 7 == 0; });
}

Bar fallbackBar(const Bar& last)
{
    // Keeps at most four notes; an empty last attempt gives an empty bar.
    Bar bar(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(std::min(last.size(), kFallbackNotes)));
    for (AbstractNote& note : bar)
        note.degree = 0;
    return bar;
}

} // namespace

BaseBar buildBaseBar(const RunSetup& run, const AttemptTests& tests, GenerateStats& stats)
{
    Bar bar;
    int32_t signature = 0;
    for (int32_t attempt = 0; attempt < kMaxAttempts; ++attempt)
    {
        // After a fallback this holds 32.
        stats.baseBarAttempts = attempt + 1;
        bar = run.prototypePath ? buildPrototypeBar(run, attempt) : buildCellBar(run, attempt);
        signature = static_cast<int32_t>(stepMask(bar) % kSignatureModulus);
        applyKnobEdits(bar, run, attempt);
        if (tests.barBlocked(bar))
            ++stats.baseBarBlocked;
        else if (!hasRoot(bar))
            ++stats.baseBarRootless;
        else
            return {bar, signature};
    }
    stats.baseBarFellBack = true;
    return {fallbackBar(bar), signature};
}

} // namespace BasslineGen::style
