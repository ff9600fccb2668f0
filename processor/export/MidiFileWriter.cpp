#include "MidiFileWriter.h"

#include <cstdio>

namespace
{
// Every byte must reach the file: juce::FileOutputStream drops the result of its buffered writes, so a
// write cut short (a full disk, a file-size limit) would pass for success.
bool writeAll(std::FILE* file, const juce::MemoryOutputStream& bytes)
{
    const bool written = std::fwrite(bytes.getData(), 1, bytes.getDataSize(), file) == bytes.getDataSize() &&
                         std::fflush(file) == 0;
    return std::fclose(file) == 0 && written;
}
} // namespace

juce::File writeNewMidiFile(const juce::MidiFile& midiFile, const juce::File& target)
{
    juce::MemoryOutputStream bytes;
    if (!midiFile.writeTo(bytes, 1))
        return {};

    // "x": fails when the file exists, instead of appending to or truncating someone else's file.
    std::FILE* file = std::fopen(target.getFullPathName().toRawUTF8(), "wbx");
    if (file == nullptr)
        return {};
    if (!writeAll(file, bytes))
    {
        target.deleteFile();
        return {};
    }
    return target;
}
