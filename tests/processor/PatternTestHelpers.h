/*
 * Builds notes and pattern metadata, snapshots a processor's pattern store through copyPattern,
 * round-trips its state through JUCE binary blobs and reads its bar locks as a bit mask, for tests
 * of the pattern store.
 */
#pragma once

#include "ProcessorFixture.h"
#include "StateBlob.h"

#include <sstream>
#include <string>

// Small tools for tests that put a pattern into the store and read it back.
namespace patterntest
{
using Pattern = BasslineGen::Pattern;
using Context = TolvaneAudioProcessor::PatternContext;
using Meta = TolvaneAudioProcessor::PatternMeta;

inline BasslineGen::BassNote note(int32_t step, int32_t pitch, float velocity = 0.8f, float length = 1.0f,
                                  bool slide = false)
{
    // Aggregate order: step, pitch, velocity, length, slide.
    return {step, pitch, velocity, length, slide};
}

inline Meta meta(int32_t engine, uint32_t seed, int32_t lastTemplate, Context sourceContext = {})
{
    Meta m;
    m.engine = engine;
    m.seed = seed;
    m.lastTemplate = lastTemplate;
    m.sourceContext = sourceContext;
    return m;
}

// Every field of every note, so that a mismatch shows where it is.
inline std::string describe(const Pattern& notes)
{
    std::ostringstream out;
    // Nine significant digits tell any two different floats apart, so velocities or lengths that
    // differ print differently.
    out.precision(9);
    for (const auto& n : notes)
        out << "[" << n.step << " " << n.pitch << " " << n.velocity << " " << n.length << " " << n.slide
            << "]";
    return out.str();
}

struct Snapshot
{
    Pattern notes;
    Pattern source;
    Context context;
    Meta meta;
};

inline Snapshot snapshotOf(const TolvaneAudioProcessor& processor)
{
    Snapshot snapshot;
    // copyPattern fills all four fields through its out-parameters in one call.
    processor.copyPattern(snapshot.notes, &snapshot.context, &snapshot.meta, &snapshot.source);
    return snapshot;
}

inline juce::MemoryBlock saveState(TolvaneAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

inline std::unique_ptr<juce::XmlElement> stateXml(TolvaneAudioProcessor& processor)
{
    const auto blob = saveState(processor);
    return parseStateBlob(blob.getData(), static_cast<int>(blob.getSize()));
}

inline void restoreXml(TolvaneAudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    // copyXmlToBinary gives the binary form that setStateInformation is handed.
    juce::AudioProcessor::copyXmlToBinary(xml, blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

inline uint32_t barLockMask(const TolvaneAudioProcessor& processor)
{
    // Bar n sets bit n, so bars 0 and 2 locked give 5; one bit per bar, so the mask holds up to 32
    // bars.
    uint32_t mask = 0;
    for (size_t bar = 0; bar < processor.barLocks.size(); ++bar)
        if (processor.barLocks[bar].load())
            mask |= 1u << bar;
    return mask;
}
} // namespace patterntest
