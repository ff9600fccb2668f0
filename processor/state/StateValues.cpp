#include "StateValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Parsed here rather than by juce::String, whose integer readers overflow on the most negative value.
int64_t saturatingLeadingInteger(const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    uint64_t magnitude = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = std::min(kLimit, magnitude * 10 + static_cast<uint64_t>(c - '0'));
    if (negative)
        return magnitude == kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(std::min(magnitude, kLimit - 1));
}

// JUCE's number reader gathers exponent digits in an int, which overflows on long exponents; past four
// digits the value is infinite or zero anyway, so the exponent is cut to 9999.
juce::String withBoundedExponent(const juce::String& text)
{
    constexpr int kMaxExponentDigits = 4;
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto numberStart = p;
    if (*p == '-' || *p == '+')
        ++p;
    while (p.isDigit() || *p == '.')
        ++p;
    if (*p != 'e' && *p != 'E')
        return text;
    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    const auto digitsStart = p;
    int significantDigits = 0;
    for (; p.isDigit(); ++p)
        if (significantDigits > 0 || *p != '0')
            ++significantDigits;
    if (significantDigits <= kMaxExponentDigits)
        return text;
    return juce::String(numberStart, digitsStart) + "9999";
}
} // namespace

std::optional<double> readNumber(const juce::ValueTree& tree, const juce::Identifier& name)
{
    const juce::var* value = tree.getPropertyPointer(name);
    if (value == nullptr)
        return std::nullopt;
    return withBoundedExponent(value->toString()).getDoubleValue();
}

std::optional<int64_t> readInteger64(const juce::ValueTree& tree, const juce::Identifier& name)
{
    const juce::var* value = tree.getPropertyPointer(name);
    if (value == nullptr)
        return std::nullopt;
    return saturatingLeadingInteger(value->toString());
}

std::optional<bool> readFlag(const juce::ValueTree& tree, const juce::Identifier& name)
{
    const juce::var* value = tree.getPropertyPointer(name);
    if (value == nullptr)
        return std::nullopt;
    const juce::String text = value->toString().trim();
    return saturatingLeadingInteger(text) != 0 || text.equalsIgnoreCase("true") ||
           text.equalsIgnoreCase("yes");
}

int32_t integerPartClamped(double value, int32_t low, int32_t high)
{
    // Clamped while still a double: converting an out-of-range double to an integer is undefined.
    return static_cast<int32_t>(
        std::clamp(std::trunc(value), static_cast<double>(low), static_cast<double>(high)));
}
