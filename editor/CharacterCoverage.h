#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Which characters a TrueType font maps to glyphs, read from its Unicode cmap (formats 4 and 12).
class CharacterCoverage
{
  public:
    CharacterCoverage() = default;
    CharacterCoverage(const void* fontData, size_t size);

    bool covers(uint32_t character) const;

  private:
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // inclusive, sorted by start
};
