/*
 * Builds export file names from fixed tables of key, scale and genre names, the clamped bar count,
 * an optional seed part, the local time and four hex digits.
 */
#include "ExportFileName.h"

#include <algorithm>
#include <array>

namespace
{
const std::array<const char*, Parameters::kKey.items.size()> keyNames{"C",  "Cs", "D",  "Ds", "E",  "F",
                                                                      "Fs", "G",  "Gs", "A",  "As", "B"};
const std::array<const char*, BasslineGen::kNumScales> scaleNames{"maj", "min", "hmin",   "dor",    "phr",
                                                                  "mix", "aeo", "phrdom", "minpent"};
const std::array<const char*, BasslineGen::kNumGenres> genreNames{
    "DeepHouse", "TechHouse", "BassHouse", "AfroLatin", "Techno", "Melodic", "UKG", "Electro"};

// Out-of-range indices clamp to the table's ends: -1 gives the first name, 99 the last.
template <size_t N> const char* nameAt(const std::array<const char*, N>& table, int32_t index)
{
    return table[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(N) - 1))];
}

juce::String seedPart(int32_t engine, uint32_t seed)
{
    // No seed part for seed 0 or engines below the template engine; the template engine writes
    // "_seed42", later engines "_s2-42".
    if (seed == 0 || engine < BasslineGen::kTemplateEngine)
        return {};
    if (engine == BasslineGen::kTemplateEngine)
        return "_seed" + juce::String(seed);
    return "_s" + juce::String(engine) + "-" + juce::String(seed);
}
} // namespace

juce::String exportGenreName(int32_t genre)
{
    return nameAt(genreNames, genre);
}

juce::String exportFileName(const PatternContext& context, int32_t genre, int32_t engine, uint32_t seed,
                            const juce::Time& localTime, int randomValue)
{
    // Keeps the low 16 bits: 70000 becomes 0x1170, written "1170"; 0xa3 is padded to "00a3".
    const int randomPart = randomValue & 0xffff;
    return juce::String("Tolvane_") + nameAt(keyNames, context.key) + nameAt(scaleNames, context.scale) +
           "_" + exportGenreName(genre) + "_" +
           juce::String(std::clamp(context.bars, 1, BasslineGen::kMaxBars)) + "bar" + seedPart(engine, seed) +
           "_" + localTime.formatted("%Y%m%d-%H%M%S") + "_" +
           juce::String::toHexString(randomPart).paddedLeft('0', 4);
}
