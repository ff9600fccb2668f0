#include "templates/TemplateLibrary.h"

#include <algorithm>
#include <cstddef>

namespace BasslineGen
{
namespace
{

using TemplateRow = char[kStepsPerBar + 1];

// How a figure without hand-set values stores its lengths and velocities: a note holds for a share of the
// gap to the next hit, within limits, and its velocity follows its place in the beat.
struct Feel
{
    float gapShare;
    float minLength;
    float maxLength;
    float beatVelocity;      // steps 0, 4, 8, 12
    float offbeatVelocity;   // steps 2, 6, 10, 14
    float sixteenthVelocity; // odd steps
};

struct StoredValue
{
    size_t step;
    float length;
    float velocity;
};

constexpr float kGhostLength = 0.4f;
constexpr float kGhostVelocity = 0.32f;

// Hits: '.' none, 'x' note, 'g' ghost. Hints: '-' random, a digit that pitch code.
constexpr PatternTemplate parseRows(const TemplateRow& hits, const TemplateRow& hints)
{
    PatternTemplate figure{};
    for (size_t step = 0; step < kStepsPerBar; ++step)
    {
        figure.hits[step] = hits[step] == 'x' ? kHit : hits[step] == 'g' ? kGhostHit : kNoHit;
        figure.pitchHint[step] =
            hints[step] == '-' ? kRandomPitchHint : static_cast<int8_t>(hints[step] - '0');
    }
    return figure;
}

constexpr float stepsToNextHit(const PatternTemplate& figure, size_t step)
{
    for (size_t distance = 1; distance < kStepsPerBar; ++distance)
        if (figure.hits[(step + distance) % kStepsPerBar] != kNoHit)
            return static_cast<float>(distance);
    return static_cast<float>(kStepsPerBar);
}

constexpr float beatVelocity(const Feel& feel, size_t step)
{
    if (step % 4 == 0)
        return feel.beatVelocity;
    return step % 2 == 0 ? feel.offbeatVelocity : feel.sixteenthVelocity;
}

constexpr PatternTemplate withFeel(const TemplateRow& hits, const TemplateRow& hints, const Feel& feel)
{
    PatternTemplate figure = parseRows(hits, hints);
    for (size_t step = 0; step < kStepsPerBar; ++step)
    {
        if (figure.hits[step] == kGhostHit)
        {
            figure.length[step] = kGhostLength;
            figure.velocity[step] = kGhostVelocity;
        }
        else if (figure.hits[step] == kHit)
        {
            figure.length[step] =
                std::clamp(stepsToNextHit(figure, step) * feel.gapShare, feel.minLength, feel.maxLength);
            figure.velocity[step] = beatVelocity(feel, step);
        }
    }
    return figure;
}

template <size_t N>
constexpr PatternTemplate withStoredValues(const TemplateRow& hits, const TemplateRow& hints,
                                           const StoredValue (&values)[N])
{
    PatternTemplate figure = parseRows(hits, hints);
    for (const StoredValue& value : values)
    {
        figure.length[value.step] = value.length;
        figure.velocity[value.step] = value.velocity;
    }
    return figure;
}

// Sub and half-time figures hold through most of the gap, up to four steps.
constexpr Feel kSustain{0.9f, 0.5f, 4.0f, 0.9f, 0.84f, 0.76f};
// Flowing figures hold through most of the gap, up to two steps, with soft accents.
constexpr Feel kLegato{0.9f, 0.5f, 2.0f, 0.84f, 0.78f, 0.72f};
// Syncopated grooves leave air: 0.6 of the gap, 0.5 to 1.5 steps.
constexpr Feel kBounce{0.6f, 0.5f, 1.5f, 0.86f, 0.8f, 0.74f};
// Driving eighths and sixteenths pump: half the gap, 0.5 to 1 step, firm downbeats.
constexpr Feel kPump{0.5f, 0.5f, 1.0f, 0.88f, 0.8f, 0.74f};
// Stabs are cut short: 0.4 of the gap, 0.4 to 0.8 steps, hard accents.
constexpr Feel kStab{0.4f, 0.4f, 0.8f, 0.9f, 0.84f, 0.78f};
// Ghosts in any feel store kGhostLength and kGhostVelocity.

} // namespace

#include "templates/TemplateLibrary.inc"

template <size_t N> TemplatePool poolOf(const PatternTemplate* const (&slots)[N])
{
    return {slots, static_cast<int32_t>(N)};
}

TemplatePool templatePool(Genre genre)
{
    switch (genre)
    {
    case DeepHouse: return poolOf(kDeepHousePool);
    case TechHouse: return poolOf(kTechHousePool);
    case BassHouse: return poolOf(kBassHousePool);
    case AfroLatinHouse: return poolOf(kAfroLatinHousePool);
    case Techno: return poolOf(kTechnoPool);
    case MelodicProgHouse: return poolOf(kMelodicProgHousePool);
    case UKGarage2Step: return poolOf(kUkGaragePool);
    case ElectroHouse: return poolOf(kElectroHousePool);
    }
    return poolOf(kFallbackPool);
}

} // namespace BasslineGen
