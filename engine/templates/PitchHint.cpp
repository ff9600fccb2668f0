#include "templates/PitchHint.h"

#include "templates/MersenneDraws.h"

#include <vector>

namespace BasslineGen
{
namespace
{

struct DegreeWeight
{
    float below;
    size_t degree;
};

// Random hints favour the root, then the 5th, 4th and 3rd; the last degree takes whatever is left.
constexpr DegreeWeight kRandomDegrees[] = {{0.45f, 0}, {0.62f, 4}, {0.74f, 3},
                                           {0.84f, 2}, {0.90f, 6}, {0.95f, 1}};
constexpr size_t kRemainingDegree = 5;

size_t randomDegree(float u)
{
    for (const DegreeWeight& weight : kRandomDegrees)
        if (u < weight.below)
            return weight.degree;
    return kRemainingDegree;
}

} // namespace

int32_t resolvePitchHint(int8_t hint, int32_t root, ScaleType scale, float octaveSpread, TemplateRng& rng)
{
    const std::vector<int32_t> intervals = getScaleIntervals(scale);
    // Pentatonic lists lack the upper degrees; those count as the root.
    const auto interval = [&intervals](size_t degree)
    { return degree < intervals.size() ? intervals[degree] : 0; };

    switch (hint)
    {
    case 0:
    case 10: return root;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return root + interval(static_cast<size_t>(hint));
    case 7: return root + 12;
    case 8: return root - 12;
    case 9: return root + interval(4) + 12;
    default: break;
    }

    int32_t pitch = root + interval(randomDegree(drawUnit(rng)));
    if (octaveSpread > drawUnit(rng))
        pitch += drawUnit(rng) < 0.75f ? 12 : -12;
    return foldIntoPitchRange(pitch);
}

} // namespace BasslineGen
