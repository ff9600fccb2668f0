/*
 * Pulls the quoted state text out of the host's Turtle, unpacks JUCE's block text into bytes,
 * checks the binary XML header and collects each PARAM element's id and value with a regex.
 */
#include "SavedParameters.h"

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace
{
// Takes the text between the first quote after the first "StateString" and the next quote; if
// either is missing it throws.
std::string stateText(const std::string& turtle)
{
    const auto property = turtle.find("StateString");
    const auto start = property == std::string::npos ? property : turtle.find('"', property);
    const auto end = start == std::string::npos ? start : turtle.find('"', start + 1);
    if (end == std::string::npos)
        throw std::runtime_error("no state text in the saved state:\n" + turtle);
    return turtle.substr(start + 1, end - start - 1);
}

// JUCE's alphabet, six bits to a character, least significant bit first.
std::vector<uint8_t> decodeBlockText(const std::string& text)
{
    static constexpr std::string_view alphabet =
        ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find('.');
    if (dot == std::string::npos)
        throw std::runtime_error("no byte count in the state text " + text);
    // The count before the dot sizes the output, and bits past count times eight are dropped: with
    // count 3, four characters fill all 24 bits and a fifth adds nothing.
    std::vector<uint8_t> bytes(std::strtoul(text.substr(0, dot).c_str(), nullptr, 10));
    size_t bit = 0;
    for (const char character : text.substr(dot + 1))
    {
        const auto digit = alphabet.find(character);
        if (digit == std::string_view::npos)
            throw std::runtime_error("a character outside JUCE's alphabet in the state text");
        // Character n fills bits 6n to 6n+5, so the third character sets bits 4 to 7 of byte 1 and
        // bits 0 and 1 of byte 2.
        for (size_t k = 0; k < 6 && bit < bytes.size() * 8; ++k, ++bit)
            if ((digit >> k) & 1)
                bytes[bit / 8] = static_cast<uint8_t>(bytes[bit / 8] | (1u << (bit % 8)));
    }
    return bytes;
}
} // namespace

std::map<std::string, double> savedParameterValues(const std::string& turtle)
{
    const auto bytes = decodeBlockText(stateText(turtle));
    // Binary XML: "VC2!", the text's size in four bytes, the text.
    const std::string blob(bytes.begin(), bytes.end());
    if (blob.rfind("VC2!", 0) != 0)
        throw std::runtime_error("the state is not JUCE's binary XML");
    // The eight bytes skipped are the four-byte magic and the four-byte size.
    const std::string xml = blob.substr(8);

    std::map<std::string, double> values;
    static const std::regex parameter(R"re(<PARAM id="([^"]+)" value="([^"]+)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), parameter); it != std::sregex_iterator();
         ++it)
        values[(*it)[1]] = std::strtod((*it)[2].str().c_str(), nullptr);
    return values;
}
