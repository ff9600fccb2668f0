#include "StateBlob.h"

#include "MarkupNesting.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint32_t kBlobMagic = 0x21324356; // "VC2!"
constexpr int kHeaderBytes = 8;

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

// Character references as JUCE writes them: the five named ones and decimal or hexadecimal numbers of
// Unicode scalar values. JUCE's parser steps past the end of the text on some malformed references, and
// a value beyond U+10FFFF or a surrogate would be put into a juce::String as is.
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
        const unsigned long codePoint = std::strtoul(digits, nullptr, hexadecimal ? 16 : 10);
        if (codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
    return true;
}

// Rejects what JUCE's parser cannot take safely. It recurses once per nesting level, and it expands DTD
// entities without a recursion limit (our own blobs never carry a DTD).
bool isSafeToParse(const char* text)
{
    return isWellFormedUtf8(text) && hasOnlyWellFormedReferences(text) &&
           std::strstr(text, "<!DOCTYPE") == nullptr && nestingStaysWithin(text, kMaxStateNestingDepth);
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
    // Our blobs always hold exactly count bytes of text and the zero byte after them; a blob cut short
    // by a host or a disk is ignored whole rather than parsed from what is left of it.
    if (count <= 0 || count > sizeInBytes - kHeaderBytes - 1 || bytes[kHeaderBytes + count] != 0)
        return {};

    const auto* text = reinterpret_cast<const char*>(bytes + kHeaderBytes);
    if (!isSafeToParse(text))
        return {};
    return juce::parseXML(juce::String(juce::CharPointer_UTF8(text)));
}
