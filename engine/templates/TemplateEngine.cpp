/*
 * Builds a pattern from one genre template and one random generator seeded from params.seed.
 * chooseTemplate, syncopate and mutate shape a one-bar figure. Each bar is then rendered and
 * varied, and the notes are sorted by step so bars can be found by binary search. Approach notes
 * and finalisePattern work on that sorted pattern. Every step draws from the same generator in a
 * fixed order, so reordering the calls changes what a given seed produces.
 */
#include "templates/TemplateEngine.h"

#include "templates/BarRendering.h"
#include "templates/MersenneDraws.h"
#include "templates/TemplateShaping.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace BasslineGen
{
namespace
{

constexpr int32_t kMaxApproachMoves = 12;

bool inScale(int32_t pitch, int32_t key, const std::vector<int32_t>& intervals)
{
    // The double modulo keeps the pitch class in 0..11 below the key too: pitch 10 with key 12
    // gives -2 % 12 = -2, then (-2 + 12) % 12 = 10.
    const int32_t pitchClass = ((pitch - key) % 12 + 12) % 12;
    return std::find(intervals.begin(), intervals.end(), pitchClass) != intervals.end();
}

// Index range [first, end) of the notes of one bar in a pattern sorted by step.
struct BarSpan
{
    size_t first;
    size_t end;

    bool empty() const { return first == end; }
};

// Needs the pattern sorted by step. Both bounds are binary searches, and the second one starts
// from the first.
BarSpan barSpan(const Pattern& pattern, int32_t bar)
{
    const auto startsBefore = [](const BassNote& note, int32_t step) { return note.step < step; };
    const auto first = std::lower_bound(pattern.begin(), pattern.end(), kStepsPerBar * bar, startsBefore);
    const auto end = std::lower_bound(first, pattern.end(), kStepsPerBar * (bar + 1), startsBefore);
    return {static_cast<size_t>(first - pattern.begin()), static_cast<size_t>(end - pattern.begin())};
}

// A bar ending late may lead into the next bar's first note with a scale neighbour of it.
void addApproachNotes(Pattern& pattern, const GeneratorParams& params, TemplateRng& rng)
{
    const std::vector<int32_t> intervals = getScaleIntervals(params.scale);
    for (int32_t bar = 0; bar < params.bars; ++bar)
    {
        const BarSpan current = barSpan(pattern, bar);
        // The last bar leads into bar 0. With one bar, the next span is the same bar, so its last
        // note leads into its own first note.
        const BarSpan next = barSpan(pattern, (bar + 1) % params.bars);
        if (current.empty() || next.empty())
            continue;
        const size_t last = current.end - 1;
        const size_t target = next.first;
        // Skips a bar whose only note is also the target, and a bar whose last note starts before
        // step 12, its last beat.
        if (last == target || pattern[last].step % kStepsPerBar < 12)
            continue;
        // The chance is 0.35 at randomness 0 and 0.75 at randomness 1.
        const bool approach = params.randomness * 0.4f + 0.35f > drawUnit(rng);
        if (!approach)
            continue;

        const int32_t direction = drawUnit(rng) < 0.65f ? -1 : 1;
        int32_t pitch = pattern[target].pitch;
        // Each move steps one semitone before testing, so the target's own pitch is never chosen.
        // With key 0 in a major scale, target 36 going down gives 35, since 11 is in the scale. If
        // no scale pitch turns up within 12 moves, the pitch ends an octave away.
        for (int32_t move = 0; move < kMaxApproachMoves; ++move)
        {
            pitch += direction;
            if (inScale(pitch, params.key, intervals))
                break;
        }
        pattern[last].pitch = foldIntoPitchRange(pitch);
    }
}

} // namespace

Pattern generateOffline(GeneratorParams& params)
{
    TemplateRng rng(params.seed);

    PatternTemplate figure = chooseTemplate(params, rng);
    syncopate(figure, params.syncopation, rng);
    mutate(figure, params.randomness, rng);

    const BarSettings settings{params, rootPitch(params.key, params.octave)};
    Pattern pattern;
    for (int32_t bar = 0; bar < params.bars; ++bar)
    {
        Pattern notes = renderBar(figure, bar, settings, rng);
        varyBar(notes, barKind(params.bars, bar), bar, settings, rng);
        pattern.insert(pattern.end(), notes.begin(), notes.end());
    }

    // The sort is required, because barSpan relies on step order.
    std::sort(pattern.begin(), pattern.end(),
              [](const BassNote& a, const BassNote& b) { return a.step < b.step; });
    addApproachNotes(pattern, params, rng);
    finalisePattern(pattern, params.bars);
    return pattern;
}

} // namespace BasslineGen
