// libFuzzer target: any bytes a host might hand to setStateInformation. A host restores into a live
// instance, so two instances live for the whole run and each input starts from the same known state.
// An input that begins with a digit, a sign or a dot is taken as the blob's base64 text as the LV2 client
// and the Standalone app receive it, and goes through their check and JUCE's decoder. Any other input that
// does not begin with the blob's magic is taken as the XML text of a well-formed blob, so that mutations
// which change the length still reach the parser.
#include "BlockText.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
using Processor = TolvaneAudioProcessor;

// A restored pattern must satisfy what the renderer and the export rely on.
bool isFinalised(const BasslineGen::Pattern& notes, const Processor::PatternContext& context)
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

bool samePattern(const BasslineGen::Pattern& a, const BasslineGen::Pattern& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const auto& x, const auto& y)
                                              {
                                                  return x.step == y.step && x.pitch == y.pitch &&
                                                         x.velocity == y.velocity && x.length == y.length &&
                                                         x.slide == y.slide;
                                              });
}

struct Snapshot
{
    BasslineGen::Pattern notes;
    BasslineGen::Pattern source;
    Processor::PatternContext context;
    Processor::PatternMeta meta;
};

Snapshot snapshotOf(const Processor& processor)
{
    Snapshot snapshot;
    processor.copyPattern(snapshot.notes, &snapshot.context, &snapshot.meta, &snapshot.source);
    return snapshot;
}

int32_t revisionOf(const Processor& processor)
{
    return snapshotOf(processor).meta.revision;
}

juce::MemoryBlock savedState(Processor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

void restore(Processor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

juce::MemoryBlock blobWithText(const void* text, size_t size)
{
    const auto count = static_cast<int32_t>(std::min<size_t>(size, INT_MAX - 9));
    juce::MemoryBlock blob;
    blob.append("VC2!", 4);
    blob.append(&count, 4); // little-endian on every platform we build for
    blob.append(text, static_cast<size_t>(count));
    blob.append("", 1);
    return blob;
}

juce::MemoryBlock blobWithText(const char* text)
{
    return blobWithText(text, std::strlen(text));
}

// As the wrappers restore a state text: checked, then decoded by JUCE.
void restoreFromBlockText(Processor& processor, std::string_view text)
{
    if (!isDecodableBlockText(text))
        return;
    juce::MemoryBlock blob;
    blob.fromBase64Encoding(juce::String(text.data(), text.size()));
    restore(processor, blob);
}

// What a saved state must bring back: the pattern with its provenance, the bar locks, the seed, the
// parameter values and the root's own properties. (Compared as values: JUCE keeps a restored parameter
// value's text while the value does not change, so the bytes of a save depend on earlier states.)
bool restoresTheSame(const Processor& original, const Processor& copy)
{
    const Snapshot a = snapshotOf(original);
    const Snapshot b = snapshotOf(copy);
    const bool sourceTravels = !a.source.empty() || a.meta.isSeeded();
    if (!samePattern(a.notes, b.notes) || !samePattern(a.source, b.source) || a.context != b.context ||
        a.meta.engine != b.meta.engine || a.meta.seed != b.meta.seed ||
        a.meta.lastTemplate != b.meta.lastTemplate ||
        (sourceTravels && a.meta.sourceContext != b.meta.sourceContext))
        return false;
    for (size_t bar = 0; bar < original.barLocks.size(); ++bar)
        if (original.barLocks[bar].load() != copy.barLocks[bar].load())
            return false;
    if (original.currentSeed.load() != copy.currentSeed.load())
        return false;
    const auto& parameters = original.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getValue() != copy.getParameters()[i]->getValue())
            return false;
    // By name: a text may give an attribute twice, and JUCE keeps both until the tree is written.
    const auto sameProperties = [](const juce::ValueTree& x, const juce::ValueTree& y)
    {
        for (int i = 0; i < x.getNumProperties(); ++i)
        {
            const juce::Identifier name = x.getPropertyName(i);
            if (!y.hasProperty(name) || x[name].toString() != y[name].toString())
                return false;
        }
        return true;
    };
    return sameProperties(original.apvts.state, copy.apvts.state) &&
           sameProperties(copy.apvts.state, original.apvts.state);
}

// Kept for the whole run; created after JUCE's message manager, which the processors' timers need. Both
// instances start every input from the same restored state, as fresh ones would start from the same
// defaults.
class Instances
{
  public:
    Instances() { resetAll(); }

    // Back to that state, unless nothing was restored or committed since. Done at the end of each input,
    // so that the memory an input took is given back before libFuzzer compares allocations with frees.
    void resetAll()
    {
        reset(processor, processorCleanRevision);
        reset(restored, restoredCleanRevision);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Processor processor;
    Processor restored;

  private:
    void reset(Processor& instance, int32_t& cleanRevision)
    {
        if (revisionOf(instance) == cleanRevision)
            return;
        restore(instance, initialState);
        cleanRevision = revisionOf(instance);
    }

    // The smallest state there is, the quickest to restore: every parameter at its default, no seed,
    // no pattern.
    const juce::MemoryBlock initialState = blobWithText("<Pelmarch/>");
    int32_t processorCleanRevision = -1;
    int32_t restoredCleanRevision = -1;
};

Instances* instances = nullptr;

void checkRestoreOf(const uint8_t* data, size_t size)
{
    Processor& processor = instances->processor;
    const int32_t cleanRevision = revisionOf(processor);
    if (size >= 4 && std::memcmp(data, "VC2!", 4) == 0)
        processor.setStateInformation(data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    else if (size > 0 &&
             std::string_view("0123456789-+.").find(static_cast<char>(data[0])) != std::string_view::npos)
        restoreFromBlockText(processor, std::string_view(reinterpret_cast<const char*>(data), size));
    else
        restore(processor, blobWithText(data, size));

    const Snapshot restoredFromInput = snapshotOf(processor);
    if (!isFinalised(restoredFromInput.notes, restoredFromInput.context) ||
        !isFinalised(restoredFromInput.source, restoredFromInput.meta.sourceContext))
        std::abort();
    // An ignored input left the initial state as it was.
    if (restoredFromInput.meta.revision == cleanRevision)
        return;

    // Once saved by us, a state must restore as it was.
    Processor& restored = instances->restored;
    restore(restored, savedState(processor));
    if (!restoresTheSame(processor, restored))
        std::abort();

    restored.syncPatternToContext();
    BasslineGen::Pattern notes;
    Processor::PatternContext target;
    restored.copyPattern(notes, &target);
    if (!isFinalised(notes, target))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    instances = new Instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkRestoreOf(data, size);
    instances->resetAll();
    return 0;
}
