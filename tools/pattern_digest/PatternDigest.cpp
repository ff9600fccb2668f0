// Prints every pattern of a fixed grid of seeds and settings from both engines, one line per run, with
// floats as exact hexadecimal. Two builds that print the same text make bit-identical patterns.
#include "BasslineGen.h"

#include <cstdio>

namespace
{
using namespace BasslineGen;

// Each genre and bar count runs through seeds 1 to 40.
constexpr uint32_t kSeedsPerSetting = 40;

void printTemplateRun(Genre genre, int bars, uint32_t seed, float knobLevel)
{
    GeneratorParams params = genrePreset(genre);
    params.bars = bars;
    params.seed = seed;
    params.randomness = knobLevel;
    params.octaveSpread = knobLevel;
    // Key and scale are taken from the seed so the grid also varies them: seed % 12 and seed %
    // kNumScales.
    params.key = static_cast<int32_t>(seed % 12);
    params.scale = static_cast<ScaleType>(seed % kNumScales);
    const Pattern pattern = generateOffline(params);
    // %a prints the exact binary value of a float, so any change in its bits shows in the text.
    std::printf("T g%d b%d s%u k%a t%d:", genre, bars, seed, static_cast<double>(knobLevel),
                params.templateUsed);
    for (const BassNote& note : pattern)
        std::printf(" %d,%d,%a,%a,%d", note.step, note.pitch, static_cast<double>(note.velocity),
                    static_cast<double>(note.length), note.slide ? 1 : 0);
    std::printf("\n");
}

void printStyleRun(Genre genre, int bars, uint32_t seed, int32_t knobLevel)
{
    // Six knobs sit at the level, and the last two at a quarter and a third of it: level 37 gives
    // 9 and 12.
    const style::Knobs knobs{knobLevel, knobLevel, knobLevel,     knobLevel,
                             knobLevel, knobLevel, knobLevel / 4, knobLevel / 3};
    // Stays -1 in the printed line unless generateImpl writes through the pointer.
    int signature = -1;
    const auto result = style::generateImpl(genre, bars, seed, knobs, &signature);
    std::printf("S g%d b%d s%u k%d r%d:", genre, bars, seed, knobLevel, signature);
    for (const auto& bar : result)
    {
        std::printf(" |");
        for (const style::AbstractNote& note : bar)
            std::printf(" %d,%d,%d,%d,%d,%d", note.step, note.degree, note.lenX100, note.velX127,
                        note.slide ? 1 : 0, note.ghost ? 1 : 0);
    }
    std::printf("\n");
}
} // namespace

int main()
{
    for (int genre = 0; genre < kNumGenres; ++genre)
        for (int bars : kBarCounts)
            for (uint32_t seed = 1; seed <= kSeedsPerSetting; ++seed)
            {
                // Spreads levels over 0 to 100: seed 1 gives 37, and seed 3 gives 111 % 101 = 10.
                // The template run gets the level divided by 100, so 0.37 for seed 1.
                const int32_t level = static_cast<int32_t>((seed * 37u) % 101u);
                // Both engines get the same scaled seed, genre, bar count and level.
                printTemplateRun(static_cast<Genre>(genre), bars, seed * 2654435761u,
                                 static_cast<float>(level) / 100.0f);
                printStyleRun(static_cast<Genre>(genre), bars, seed * 2654435761u, level);
            }
    return 0;
}
