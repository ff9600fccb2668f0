// libFuzzer target: any bytes a host might hand to setStateInformation, on a fresh processor each time.
#include "PluginProcessor.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{
// A restored pattern must satisfy what the renderer and the export rely on.
bool isFinalised(const BasslineGen::Pattern& notes, const TolvaneAudioProcessor::PatternContext& context)
{
    const int32_t maxStep = BasslineGen::kStepsPerBar * context.bars;
    int32_t previousStep = -1;
    for (const auto& note : notes)
    {
        if (note.step <= previousStep || note.step >= maxStep || note.pitch < BasslineGen::kMinPitch ||
            note.pitch > BasslineGen::kMaxPitch || !(note.velocity >= 0.05f && note.velocity <= 1.0f) ||
            !(note.length > 0.0f))
            return false;
        previousStep = note.step;
    }
    return true;
}
juce::MemoryBlock savedState(TolvaneAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

juce::MemoryBlock savedAfterRestoring(TolvaneAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    return savedState(processor);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Kept for the whole run: the processor's timer needs JUCE's message manager.
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    (void)juceInitialiser;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int sizeInBytes = static_cast<int>(std::min<size_t>(size, INT_MAX));
    TolvaneAudioProcessor processor;
    processor.setStateInformation(data, sizeInBytes);

    BasslineGen::Pattern notes;
    BasslineGen::Pattern source;
    TolvaneAudioProcessor::PatternContext context;
    TolvaneAudioProcessor::PatternContext target;
    TolvaneAudioProcessor::PatternMeta meta;
    processor.copyPattern(notes, &context, &meta, &source);
    if (!isFinalised(notes, context) || !isFinalised(source, meta.sourceContext))
        std::abort();

    // Once saved by us, a state must restore and save again to the same bytes. (The first save may still
    // differ from the next: JUCE keeps a restored parameter value's text until the parameter changes,
    // also a value outside the parameter's range.)
    TolvaneAudioProcessor restored;
    const juce::MemoryBlock saved = savedAfterRestoring(restored, savedState(processor));
    TolvaneAudioProcessor restoredAgain;
    if (savedAfterRestoring(restoredAgain, saved) != saved)
        std::abort();

    restored.syncPatternToContext();
    restored.copyPattern(notes, &target);
    if (!isFinalised(notes, target))
        std::abort();
    return 0;
}
