/*
 * Exports the current pattern as a new MIDI file in a "Tolvane" folder under the user's music
 * folder, returning that file, or an empty one when there is no pattern or any step fails.
 */
#include "PluginProcessor.h"

#include "ExportFileName.h"
#include "MidiExportTrack.h"
#include "MidiFileWriter.h"
#include "NoteTiming.h"
#include "ParameterValues.h"

#include <algorithm>
#include <cmath>

namespace
{
// 480 ticks per quarter matches the track's 120 ticks per step and 1920 per bar.
constexpr short kTicksPerQuarterNote = 480;

int randomNameSuffix()
{
    juce::Random random;
    // Seeded randomly, so exports made within the same second get different suffixes unless they
    // happen to match.
    random.setSeedRandomly();
    return random.nextInt(0x10000);
}

juce::File exportFolder()
{
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory).getChildFile("Tolvane");
}
} // namespace

juce::File TolvaneAudioProcessor::exportPatternToMidiFile() const
{
    BasslineGen::Pattern notes;
    PatternContext context;
    PatternMeta meta;
    copyPattern(notes, &context, &meta);
    if (notes.empty())
        return {};

    const int32_t genre = choiceIndex(apvts, Parameters::kGenre);
    const juce::String name = exportFileName(context, genre, meta.engine, meta.seed,
                                             juce::Time::getCurrentTime(), randomNameSuffix());

    const juce::File folder = exportFolder();
    if (!folder.createDirectory().wasOk())
        return {};
    // getNonexistentChildFile varies the name when a file of that name exists already; the child
    // check refuses a name that left the folder.
    const juce::File target = folder.getNonexistentChildFile(name, ".mid");
    if (!target.isAChildOf(folder))
        return {};

    const juce::MidiMessageSequence track = buildExportTrack(
        notes, context.bars, swingOffsetSteps(apvts.getRawParameterValue(Parameters::kSwing.id)),
        hostBpm.load(), "Tolvane " + exportGenreName(genre));
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote(kTicksPerQuarterNote);
    midiFile.addTrack(track);
    return writeNewMidiFile(midiFile, target);
}
