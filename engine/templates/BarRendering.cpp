/*
 * Renders one bar of a template figure into notes, then reshapes it by the bar's role in the
 * pattern's form. renderBar walks the sixteen steps. Density decides whether each step sounds as a
 * note, a ghost or silence, and pitch, velocity, length and slide are then drawn. varyBar
 * re-pitches and accents notes for variation and build-up bars, and adds notes on free steps for
 * fills. Every decision draws from one shared generator in a fixed order, so changing the number
 * or order of draws changes every pattern a stored seed produces.
 */
#include "templates/BarRendering.h"

#include "templates/MersenneDraws.h"

#include <algorithm>
#include <cstddef>

namespace BasslineGen
{
namespace
{

constexpr BarKind kTwoBarForm[] = {BarKind::Plain, BarKind::Variation};
constexpr BarKind kFourBarForm[] = {BarKind::Plain, BarKind::Plain, BarKind::Variation, BarKind::Fill};
constexpr BarKind kEightBarForm[] = {BarKind::Plain, BarKind::Plain, BarKind::Variation, BarKind::Fill,
                                     BarKind::Plain, BarKind::Plain, BarKind::BuildUp,   BarKind::Fill};

// Wraps the bar index: bar 5 of the two-bar form reads entry 1.
template <size_t N> BarKind formAt(const BarKind (&form)[N], int32_t bar)
{
    return form[static_cast<size_t>(bar) % N];
}

enum class StepSound
{
    Silent,
    Note,
    Ghost
};

// Low density thins out notes, high density fills empty steps with ghosts.
StepSound densitySound(uint8_t hit, float density, TemplateRng& rng)
{
    if (hit == kHit)
    {
        // The draw is taken only below density 0.35. A hit is then dropped with probability (0.35
        // - density)*0.6, so density 0.1 drops 15 percent.
        if (density < 0.35f && (0.35f - density) * 0.6f > drawUnit(rng))
            return StepSound::Silent;
        return StepSound::Note;
    }
    if (hit == kNoHit)
    {
        // Above density 0.75 an empty step becomes a ghost with probability (density - 0.75)*1.2,
        // which is 0.3 at full density.
        if (density > 0.75f && (density - 0.75f) * 1.2f > drawUnit(rng))
            return StepSound::Ghost;
        return StepSound::Silent;
    }
    // kGhostHit, and any other hit value, sounds as a ghost without drawing.
    return StepSound::Ghost;
}

float beatBaseVelocity(size_t step)
{
    // The first step of each beat gets 0.85, other even steps 0.78, and odd steps 0.68.
    if (step % 4 == 0)
        return 0.85f;
    return step % 2 == 0 ? 0.78f : 0.68f;
}

float noteVelocity(const PatternTemplate& figure, size_t step, bool ghost, int32_t pitch,
                   const BarSettings& settings, TemplateRng& rng)
{
    // Drawn before the branch, so every note takes exactly one output here.
    const float u = drawUnit(rng);
    const float range = settings.params.velocityRange;
    float velocity = 0.0f;
    if (ghost)
        velocity = u * 0.15f + 0.25f;
    else if (figure.velocity[step] > kNoStoredValue)
        velocity = figure.velocity[step] + (u - 0.5f) * range * 0.3f;
    else
        velocity = beatBaseVelocity(step) + (u - 0.5f) * range * 0.4f;
    // High notes cut through on their own.
    if (pitch > settings.root + 11)
        velocity *= 0.92f;
    return std::clamp(velocity, 0.2f, 1.0f);
}

float noteLength(const PatternTemplate& figure, size_t step, float lengthControl, TemplateRng& rng)
{
    const float stored = figure.length[step] > kNoStoredValue ? figure.length[step] : 0.7f;
    const float u = drawUnit(rng);
    // Length control 0..1 scales the stored length by 0.4..1.2, and the draw adds a factor of
    // 0.85..1.15. Stored 0.7 at control 0.5 gives 0.56 times that factor, then clamped to
    // 0.2..3.8.
    return std::clamp((u * 0.3f + 0.85f) * ((lengthControl * 0.8f + 0.4f) * stored), 0.2f, 3.8f);
}

int32_t randomPitch(const BarSettings& settings, float octaveSpread, TemplateRng& rng)
{
    return resolvePitchHint(kRandomPitchHint, settings.root, settings.params.scale, octaveSpread, rng);
}

// The index is drawn before the pitch, as stored seeds expect.
void repitchOne(Pattern& notes, float octaveSpread, const BarSettings& settings, TemplateRng& rng)
{
    const uint32_t x = nextOutput(rng);
    const int32_t pitch = randomPitch(settings, octaveSpread, rng);
    notes[static_cast<size_t>(pickFromOutput(x, static_cast<int32_t>(notes.size())))].pitch = pitch;
}

void scaleVelocity(BassNote& note, float factor)
{
    note.velocity = std::min(1.0f, note.velocity * factor);
}

void vary(Pattern& notes, const BarSettings& settings, TemplateRng& rng)
{
    const float spread = settings.params.octaveSpread;
    repitchOne(notes, spread, settings, rng);
    // Bars with five or more notes get a second re-pitch, which may land on the same note. Then
    // one random note is boosted by 12 percent, capped at 1.
    if (notes.size() >= 5)
        repitchOne(notes, spread, settings, rng);
    const uint32_t x = nextOutput(rng);
    scaleVelocity(notes[static_cast<size_t>(pickFromOutput(x, static_cast<int32_t>(notes.size())))], 1.12f);
}

void buildUp(Pattern& notes, int32_t bar, const BarSettings& settings, TemplateRng& rng)
{
    for (BassNote& note : notes)
    {
        // The boost rises through the bar: step 15 gets 1 + 15*0.0625*0.12 = 1.1125 times its
        // velocity.
        const float position = static_cast<float>(note.step - kStepsPerBar * bar);
        note.velocity = std::min(1.0f, (position * 0.0625f * 0.12f + 1.0f) * note.velocity);
    }
    repitchOne(notes, settings.params.octaveSpread * 1.2f, settings, rng);
}

void fill(Pattern& notes, int32_t bar, const BarSettings& settings, TemplateRng& rng)
{
    // Only bar 7 of an 8-bar pattern gets the larger boost and up to four added notes in 24 tries.
    // Other fills add up to two notes in 12 tries.
    const bool lastBar = settings.params.bars == 8 && bar == 7;
    for (BassNote& note : notes)
        scaleVelocity(note, lastBar ? 1.096f : 1.06f);

    const int maxAdded = lastBar ? 4 : 2;
    const int maxTries = lastBar ? 24 : 12;
    int added = 0;
    for (int attempt = 0; attempt < maxTries && added < maxAdded; ++attempt)
    {
        // A draw of exactly 1.0 gives offset 16, which the modulo wraps to step 0.
        const int32_t offset = static_cast<int32_t>(drawUnit(rng) * 16.0f) % kStepsPerBar;
        const int32_t step = kStepsPerBar * bar + offset;
        // An occupied step still uses up a try and one output.
        if (std::any_of(notes.begin(), notes.end(),
                        [step](const BassNote& note) { return note.step == step; }))
            continue;
        const uint32_t x = nextOutput(rng);
        const int32_t pitch = randomPitch(settings, settings.params.octaveSpread, rng);
        // Added notes get velocity 0.3..0.45, length 0.8 and no slide.
        notes.push_back({step, pitch, unitFromOutput(x) * 0.15f + 0.3f, 0.8f, false});
        ++added;
    }
}

} // namespace

BarKind barKind(int32_t bars, int32_t bar)
{
    switch (bars)
    {
    // A single bar is always plain.
    case 1: return BarKind::Plain;
    case 2: return formAt(kTwoBarForm, bar);
    case 4: return formAt(kFourBarForm, bar);
    default: return formAt(kEightBarForm, bar);
    }
}

Pattern renderBar(const PatternTemplate& figure, int32_t bar, const BarSettings& settings, TemplateRng& rng)
{
    const GeneratorParams& params = settings.params;
    Pattern notes;
    for (size_t step = 0; step < kStepsPerBar; ++step)
    {
        const StepSound sound = densitySound(figure.hits[step], params.density, rng);
        // The rest draw happens only for steps that would sound, and always after the density
        // draw.
        if (sound == StepSound::Silent || params.restProb > drawUnit(rng))
            continue;
        const bool ghost = sound == StepSound::Ghost;

        // Velocity is computed from the folded pitch, so the high-note damping in noteVelocity
        // sees the final pitch.
        const int32_t pitch = foldIntoPitchRange(
            resolvePitchHint(figure.pitchHint[step], settings.root, params.scale, params.octaveSpread, rng));
        const float velocity = noteVelocity(figure, step, ghost, pitch, settings, rng);
        const float length = noteLength(figure, step, params.noteLength, rng);
        // Ghosts never slide, and the short-circuit skips their slide draw.
        const bool slide = !ghost && params.slideProb > drawUnit(rng);
        notes.push_back({kStepsPerBar * bar + static_cast<int32_t>(step), pitch, velocity, length, slide});
    }
    return notes;
}

void varyBar(Pattern& notes, BarKind kind, int32_t bar, const BarSettings& settings, TemplateRng& rng)
{
    switch (kind)
    {
    case BarKind::Plain: return;
    case BarKind::Variation:
        // Variation and build-up both pick a note by index, so they skip empty bars. A fill still
        // runs and can add notes to an empty bar.
        if (!notes.empty())
            vary(notes, settings, rng);
        return;
    case BarKind::BuildUp:
        if (!notes.empty())
            buildUp(notes, bar, settings, rng);
        return;
    case BarKind::Fill: fill(notes, bar, settings, rng); return;
    }
}

} // namespace BasslineGen
