/*
 * Builds the set of characters a font file maps: the table directory leads to the cmap table,
 * whose format 4 and format 12 subtables on platforms 0 and 3 become code point ranges that are
 * then sorted and merged. Every read is bounded, so a short or damaged file only yields fewer
 * ranges, and a default-constructed object covers nothing.
 */
#include "CharacterCoverage.h"

#include <algorithm>
#include <iterator>

namespace
{

// Big-endian reads that return 0 past the end, so a damaged table yields no coverage instead of a crash.
class Reader
{
  public:
    Reader(const void* data, size_t size) : bytes(static_cast<const uint8_t*>(data)), length(size) {}

    uint32_t u16(size_t at) const
    {
        return at + 2 <= length ? static_cast<uint32_t>(bytes[at] << 8 | bytes[at + 1]) : 0u;
    }
    // When only the high half lies inside the data, the value keeps that half and gets zeros
    // below.
    uint32_t u32(size_t at) const { return u16(at) << 16 | u16(at + 2); }

  private:
    const uint8_t* bytes;
    size_t length;
};

size_t findTable(const Reader& font, uint32_t tag)
{
    // The table count sits at offset 4 and the 16-byte records start at 12, each with its tag
    // first and its offset at +8; 0 means the table was not found.
    const uint32_t tables = font.u16(4);
    for (uint32_t i = 0; i < tables; ++i)
        if (font.u32(12 + 16 * i) == tag)
            return font.u32(12 + 16 * i + 8);
    return 0;
}

void readFormat4(const Reader& font, size_t at, std::vector<std::pair<uint32_t, uint32_t>>& ranges)
{
    // The stored field is twice the segment count; start codes follow the end codes and a 2-byte
    // pad, so 5 segments put them at at + 26.
    const uint32_t segments = font.u16(at + 6) / 2;
    const size_t ends = at + 14;
    const size_t starts = ends + 2 * segments + 2;
    for (uint32_t s = 0; s < segments; ++s)
    {
        const uint32_t first = font.u16(starts + 2 * s);
        const uint32_t last = font.u16(ends + 2 * s);
        // The closing 0xffff segment maps nothing.
        if (first <= last && first != 0xffff)
            ranges.emplace_back(first, last);
    }
}

void readFormat12(const Reader& font, size_t at, std::vector<std::pair<uint32_t, uint32_t>>& ranges)
{
    const uint32_t groups = font.u32(at + 12);
    for (uint32_t i = 0; i < groups; ++i)
    {
        const size_t group = at + 16 + 12 * static_cast<size_t>(i);
        ranges.emplace_back(font.u32(group), font.u32(group + 4));
    }
}

} // namespace

CharacterCoverage::CharacterCoverage(const void* fontData, size_t size)
{
    const Reader font(fontData, size);
    const size_t cmap = findTable(font, 0x636d6170); // 'cmap'
    if (cmap == 0)
        return;

    const uint32_t subtables = font.u16(cmap + 2);
    for (uint32_t i = 0; i < subtables; ++i)
    {
        const size_t record = cmap + 4 + 8 * static_cast<size_t>(i);
        const uint32_t platform = font.u16(record);
        if (platform != 0 && platform != 3) // Unicode and Windows subtables only
            continue;
        const size_t at = cmap + font.u32(record + 4);
        const uint32_t format = font.u16(at);
        if (format == 4)
            readFormat4(font, at, ranges);
        else if (format == 12)
            readFormat12(font, at, ranges);
    }

    // Subtables overlap: merge them into disjoint ranges so that a lookup is one binary search.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<uint32_t, uint32_t>> merged;
    for (const auto& range : ranges)
    {
        // Touching ranges join as well: (65, 90) and (91, 122) become (65, 122), while (65, 90)
        // and (92, 122) stay apart.
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    ranges = std::move(merged);
}

bool CharacterCoverage::covers(uint32_t character) const
{
    // The pair (character, UINT32_MAX) sorts after every range that starts at the character, so
    // the range just before it is the only one that can hold it.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(character, UINT32_MAX));
    return after != ranges.begin() && character <= std::prev(after)->second;
}
