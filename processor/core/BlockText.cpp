#include "BlockText.h"

#include <cstdint>
#include <limits>

namespace
{
constexpr std::string_view kAlphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

bool isDecodableBlockText(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    const auto dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view digits = text.substr(0, dot);
    const std::string_view characters = text.substr(dot + 1);

    // Each byte takes more than one character, so a count above the characters' number cannot hold and is
    // refused before it can overflow; JUCE reads the count as an int.
    constexpr uint64_t kMaxCount = std::numeric_limits<int32_t>::max();
    uint64_t count = 0;
    for (const char c : digits)
    {
        if (!isDigit(c))
            return false;
        count = count * 10 + static_cast<uint64_t>(c - '0');
        if (count > characters.size() || count > kMaxCount)
            return false;
    }
    for (const char c : characters)
        if (kAlphabet.find(c) == std::string_view::npos)
            return false;
    return (count * 8 + 5) / 6 == characters.size();
}
