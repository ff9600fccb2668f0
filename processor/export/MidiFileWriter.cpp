#include "MidiFileWriter.h"

juce::File writeNewMidiFile(const juce::MidiFile& midiFile, const juce::File& target)
{
    // juce::FileOutputStream appends to an existing file, which would corrupt someone else's file.
    if (target.exists())
        return {};

    bool written = false;
    {
        juce::FileOutputStream stream(target);
        if (stream.openedOk())
        {
            written = midiFile.writeTo(stream, 1);
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    } // the stream closes here, before a failed file is deleted

    if (!written)
    {
        target.deleteFile();
        return {};
    }
    return target;
}
