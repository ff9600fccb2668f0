#include "StateBlob.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kBlobMagic = 0x21324356; // "VC2!"
constexpr int kHeaderBytes = 8;

// JUCE's XML parser recurses once per nesting level, so a host blob nested thousands deep would overflow
// the stack. No state of ours has more than about 280 elements; a cap on the '<' characters bounds the
// depth whatever the text looks like.
constexpr size_t kMaxMarkupOpenings = 1024;

uint32_t readLittleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Well-formed UTF-8 only (no overlong forms, surrogates or values beyond U+10FFFF, no cut-off
// sequences): juce::String sizes its buffer by decoding and then copies the raw bytes, which overflows
// for malformed input. The text must end with a zero byte.
bool isWellFormedUtf8(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;
        int continuationBytes = 0;
        uint32_t codePoint = 0;
        uint32_t smallest = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            continuationBytes = 1;
            codePoint = lead & 0x1f;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            continuationBytes = 2;
            codePoint = lead & 0x0f;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            continuationBytes = 3;
            codePoint = lead & 0x07;
            smallest = 0x10000;
        }
        else
            return false;
        for (int i = 0; i < continuationBytes; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80) // the terminating zero fails here too
                return false;
            codePoint = (codePoint << 6) | (*p & 0x3fu);
        }
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
    return true;
}

// JUCE's parser makes no progress at a processing instruction inside an element, and ours appear only
// before the root element. Everything from the first '<' that opens neither an instruction nor a
// comment or declaration is searched, which covers the root element and all it holds.
bool hasInstructionInsideElements(const char* text)
{
    const char* p = std::strchr(text, '<');
    while (p != nullptr && (p[1] == '?' || p[1] == '!'))
        p = std::strchr(p + 1, '<');
    return p != nullptr && std::strstr(p, "<?") != nullptr;
}

// Character references as JUCE writes them: the five named ones and decimal or hexadecimal numbers.
// JUCE's parser steps past the end of the text on some malformed references.
bool hasOnlyWellFormedReferences(const char* text)
{
    static const char* const kNamed[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    for (const char* p = std::strchr(text, '&'); p != nullptr; p = std::strchr(p + 1, '&'))
    {
        const char* reference = p + 1;
        bool named = false;
        for (const char* name : kNamed)
            named = named || std::strncmp(reference, name, std::strlen(name)) == 0;
        if (named)
            continue;
        if (*reference++ != '#')
            return false;
        const bool hexadecimal = *reference == 'x';
        if (hexadecimal)
            ++reference;
        const char* digits = reference;
        while (hexadecimal ? std::isxdigit(static_cast<unsigned char>(*reference)) != 0
                           : std::isdigit(static_cast<unsigned char>(*reference)) != 0)
            ++reference;
        const auto digitCount = reference - digits;
        if (digitCount == 0 || digitCount > (hexadecimal ? 6 : 7) || *reference != ';')
            return false;
    }
    return true;
}

// Rejects what JUCE's parser cannot take safely. It also expands DTD entities without a recursion
// limit, and our own blobs never carry a DTD.
bool isSafeToParse(const std::vector<char>& text)
{
    const char* begin = text.data();
    if (!isWellFormedUtf8(begin) || !hasOnlyWellFormedReferences(begin) ||
        hasInstructionInsideElements(begin))
        return false;
    if (std::strstr(begin, "<!DOCTYPE") != nullptr)
        return false;
    return static_cast<size_t>(std::count(begin, begin + std::strlen(begin), '<')) <= kMaxMarkupOpenings;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseStateBlob(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kHeaderBytes)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (readLittleEndian32(bytes) != kBlobMagic)
        return {};
    int32_t count = 0;
    const uint32_t rawCount = readLittleEndian32(bytes + 4);
    std::memcpy(&count, &rawCount, sizeof(count));
    if (count <= 0)
        return {};

    // Copied with a terminating zero, which also ends the text where the blob holds one early.
    const int textBytes = std::min(count, sizeInBytes - kHeaderBytes);
    std::vector<char> text(bytes + kHeaderBytes, bytes + kHeaderBytes + textBytes);
    text.push_back('\0');
    if (!isSafeToParse(text))
        return {};
    return juce::parseXML(juce::String(juce::CharPointer_UTF8(text.data())));
}
