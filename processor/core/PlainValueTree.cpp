#include "PlainValueTree.h"

#include <cstdint>
#include <optional>

namespace
{
// The value kinds of juce::var's binary form that a plain tree may hold, and the sizes JUCE writes for them
// (the kind's byte included).
enum class VarKind : uint8_t
{
    integer = 1,
    boolTrue = 2,
    boolFalse = 3,
    floating = 4,
    text = 5,
    integer64 = 6
};

class ByteReader
{
  public:
    ByteReader(const uint8_t* data, size_t size) : next(data), end(data + size) {}

    size_t remaining() const { return static_cast<size_t>(end - next); }

    std::optional<uint8_t> byte()
    {
        if (next == end)
            return std::nullopt;
        return *next++;
    }

    bool skip(size_t count)
    {
        if (count > remaining())
            return false;
        next += count;
        return true;
    }

    // A zero-terminated text of ASCII characters; an empty one only when allowed.
    bool asciiText(bool mayBeEmpty)
    {
        size_t length = 0;
        for (auto c = byte(); c.has_value(); c = byte(), ++length)
        {
            if (*c == 0)
                return mayBeEmpty || length > 0;
            if (*c > 0x7f)
                return false;
        }
        return false;
    }

    // JUCE's compressed int: a byte with the count of little-endian bytes that follow (at most four) and the
    // sign in its top bit.
    std::optional<int64_t> compressedInt()
    {
        const auto sizeByte = byte();
        if (!sizeByte.has_value())
            return std::nullopt;
        const int count = *sizeByte & 0x7f;
        if (count > 4)
            return std::nullopt;
        uint32_t magnitude = 0;
        for (int i = 0; i < count; ++i)
        {
            const auto b = byte();
            if (!b.has_value())
                return std::nullopt;
            magnitude |= static_cast<uint32_t>(*b) << (8 * i);
        }
        const auto value = static_cast<int64_t>(magnitude);
        return (*sizeByte & 0x80) != 0 ? -value : value;
    }

  private:
    const uint8_t* next;
    const uint8_t* end;
};

bool plainValue(ByteReader& reader)
{
    const auto size = reader.compressedInt();
    if (!size.has_value() || *size < 0)
        return false;
    if (*size == 0)
        return true; // no value
    const auto kind = reader.byte();
    if (!kind.has_value())
        return false;
    switch (static_cast<VarKind>(*kind))
    {
    case VarKind::integer: return *size == 5 && reader.skip(4);
    case VarKind::boolTrue:
    case VarKind::boolFalse: return *size == 1;
    case VarKind::floating:
    case VarKind::integer64: return *size == 9 && reader.skip(8);
    case VarKind::text:
    {
        const size_t before = reader.remaining();
        return reader.asciiText(true) && before - reader.remaining() == static_cast<size_t>(*size - 1);
    }
    }
    return false;
}
} // namespace

bool isPlainValueTreeData(const void* data, size_t size)
{
    if (data == nullptr)
        return false;
    ByteReader reader(static_cast<const uint8_t*>(data), size);
    if (!reader.asciiText(false))
        return false;
    const auto propertyCount = reader.compressedInt();
    if (!propertyCount.has_value() || *propertyCount < 0)
        return false;
    // Every property takes bytes, so a count beyond them ends at the first one missing.
    for (int64_t i = 0; i < *propertyCount; ++i)
        if (!reader.asciiText(false) || !plainValue(reader))
            return false;
    const auto childCount = reader.compressedInt();
    return childCount.has_value() && *childCount == 0;
}
