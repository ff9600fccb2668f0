#include "MarkupNesting.h"

#include <cctype>
#include <cstring>

namespace
{
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// JUCE also takes letters beyond ASCII; structure is all ASCII, so counting every such byte as a name
// character can only make a tag look malformed, never hide one.
bool isNameChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) != 0 || c == '_' || c == '-' || c == ':' || c == '.';
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Null when the terminator never comes: the parser runs out of text there too.
const char* pastNext(const char* text, const char* terminator)
{
    const char* found = std::strstr(text, terminator);
    return found == nullptr ? nullptr : found + std::strlen(terminator);
}

const char* pastSpace(const char* text)
{
    while (isSpace(*text))
        ++text;
    return text;
}

const char* pastName(const char* text)
{
    while (isNameChar(*text))
        ++text;
    return text;
}

// From a start tag's '<' to its closing '>' or "/>"; null for a tag this scan does not follow.
const char* endOfStartTag(const char* tag)
{
    const char* p = tag + 1;
    if (!isNameChar(*p))
        return nullptr;
    p = pastName(p);
    for (;;)
    {
        p = pastSpace(p);
        if (*p == '>' || (p[0] == '/' && p[1] == '>'))
            return p;
        if (!isNameChar(*p))
            return nullptr;
        p = pastSpace(pastName(p));
        if (*p != '=')
            return nullptr;
        p = pastSpace(p + 1);
        if (*p != '"' && *p != '\'')
            return nullptr;
        p = std::strchr(p + 1, *p);
        if (p == nullptr)
            return nullptr;
        ++p;
    }
}
} // namespace

bool nestingStaysWithin(const char* text, int maxDepth)
{
    int depth = 0;
    for (const char* p = std::strchr(text, '<'); p != nullptr; p = std::strchr(p, '<'))
    {
        if (startsWith(p, "<!--"))
            p = pastNext(p + 4, "-->");
        else if (startsWith(p, "<![CDATA["))
            p = pastNext(p + 9, "]]>");
        else if (p[1] == '?')
        {
            if (depth > 0)
                return false;
            p = pastNext(p + 2, "?>");
        }
        else if (p[1] == '/')
        {
            if (--depth <= 0)
                return true;
            p = std::strchr(p, '>');
        }
        else
        {
            p = endOfStartTag(p);
            if (p == nullptr || depth + 1 > maxDepth)
                return false;
            if (*p == '>')
                ++depth;
            else if (depth == 0)
                return true;
            else
                p += 2;
        }
        if (p == nullptr)
            return true;
    }
    return true;
}
