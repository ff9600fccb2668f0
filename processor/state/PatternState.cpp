#include "PatternState.h"

#include "StateKeys.h"
#include "StateValues.h"

#include <cmath>

namespace
{
using PatternContext = TolvaneAudioProcessor::PatternContext;

const juce::Identifier kPatternType{StateKeys::kPattern};
const juce::Identifier kSourceType{"SOURCE"};
const juce::Identifier kNoteType{"N"};

constexpr int kFormatVersion = 2;
constexpr int32_t kMaxStoredStep = 1000;
constexpr int32_t kMaxStoredTemplate = 1000;
constexpr double kMaxEngineMagnitude = 1.0e9;
constexpr int32_t kFallbackPitch = 36;
constexpr float kFallbackVelocity = 0.8f;
constexpr float kFallbackLength = 1.0f;

void writeContext(juce::ValueTree& tree, const PatternContext& context)
{
    tree.setProperty("key", context.key, nullptr);
    tree.setProperty("scale", context.scale, nullptr);
    tree.setProperty("bars", context.bars, nullptr);
    tree.setProperty("octave", context.octave, nullptr);
}

void appendNotes(juce::ValueTree& tree, const BasslineGen::Pattern& notes)
{
    for (const auto& note : notes)
    {
        juce::ValueTree child(kNoteType);
        child.setProperty("s", note.step, nullptr);
        child.setProperty("n", note.pitch, nullptr);
        child.setProperty("v", static_cast<double>(note.velocity), nullptr);
        child.setProperty("l", static_cast<double>(note.length), nullptr);
        child.setProperty("g", note.slide, nullptr);
        tree.appendChild(child, nullptr);
    }
}

// A finite integer part clamped to low..high, or the fall-back for an absent or non-finite value.
int32_t readClampedInteger(const juce::ValueTree& tree, const char* name, int32_t low, int32_t high,
                           int32_t fallback)
{
    const auto value = readNumber(tree, name);
    if (!value.has_value() || !std::isfinite(*value))
        return fallback;
    return integerPartClamped(*value, low, high);
}

int32_t barCountFromStored(int32_t bars)
{
    if (bars <= 1)
        return 1;
    if (bars <= 3)
        return 2;
    if (bars <= 7)
        return 4;
    return 8;
}

// A float narrowed from a double without the undefined conversion of values beyond the float range.
float narrowed(double value)
{
    constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
    if (value > kFloatMax)
        return std::numeric_limits<float>::infinity();
    if (value < -kFloatMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

float readFloat(const juce::ValueTree& tree, const char* name, float fallback)
{
    const auto value = readNumber(tree, name);
    return value.has_value() ? narrowed(*value) : fallback;
}

int32_t readEngine(const juce::ValueTree& pattern)
{
    const auto value = readNumber(pattern, "engine");
    if (!value.has_value())
        return BasslineGen::kTemplateEngine;
    if (!std::isfinite(*value) || std::abs(*value) >= kMaxEngineMagnitude)
        return 0;
    return static_cast<int32_t>(std::trunc(*value));
}

int32_t readLastTemplate(const juce::ValueTree& pattern)
{
    const auto value = readNumber(pattern, "lastTemplate");
    if (!value.has_value() || !std::isfinite(*value))
        return -1;
    return integerPartClamped(*value, -1, kMaxStoredTemplate);
}
} // namespace

namespace PatternState
{
juce::ValueTree write(const BasslineGen::Pattern& notes, const PatternContext& context,
                      const TolvaneAudioProcessor::PatternMeta& meta, uint32_t barLockMask,
                      const BasslineGen::Pattern& source)
{
    juce::ValueTree pattern(kPatternType);
    pattern.setProperty("version", kFormatVersion, nullptr);
    pattern.setProperty("engine", meta.engine, nullptr);
    pattern.setProperty("patternSeed", static_cast<juce::int64>(meta.seed), nullptr);
    writeContext(pattern, context);
    pattern.setProperty("barLocks", static_cast<int>(barLockMask), nullptr);
    pattern.setProperty("lastTemplate", meta.lastTemplate, nullptr);
    appendNotes(pattern, notes);
    if (!source.empty())
    {
        juce::ValueTree sourceTree(kSourceType);
        writeContext(sourceTree, meta.sourceContext);
        appendNotes(sourceTree, source);
        pattern.appendChild(sourceTree, nullptr);
    }
    return pattern;
}

PatternContext readContext(const juce::ValueTree& tree, const PatternContext& fallback)
{
    PatternContext context;
    context.key = readClampedInteger(tree, "key", 0, 11, fallback.key);
    context.scale = readClampedInteger(tree, "scale", 0, 8, fallback.scale);
    context.octave = readClampedInteger(tree, "octave", 1, 4, fallback.octave);
    context.bars = barCountFromStored(readClampedInteger(tree, "bars", 1, 8, fallback.bars));
    return context;
}

BasslineGen::Pattern readNotes(const juce::ValueTree& tree, int32_t bars)
{
    BasslineGen::Pattern notes;
    for (const auto& child : tree)
    {
        if (!child.hasType(kNoteType))
            continue;
        BasslineGen::BassNote note{};
        note.step = readClampedInteger(child, "s", -1, kMaxStoredStep, -1);
        note.pitch = readClampedInteger(child, "n", 0, 127, kFallbackPitch);
        note.velocity = readFloat(child, "v", kFallbackVelocity);
        note.length = readFloat(child, "l", kFallbackLength);
        note.slide = readFlag(child, "g").value_or(false);
        notes.push_back(note);
    }
    BasslineGen::finalisePattern(notes, bars);
    return notes;
}

uint32_t usableSeed(int64_t stored)
{
    return stored >= 1 && stored <= static_cast<int64_t>(UINT32_MAX) ? static_cast<uint32_t>(stored) : 0u;
}

Restored read(const juce::ValueTree& pattern, const PatternContext& fallbackContext, uint32_t restoredSeed)
{
    Restored restored;
    restored.context = readContext(pattern, fallbackContext);
    restored.barLockMask = static_cast<uint32_t>(readClampedInteger(pattern, "barLocks", 0, 255, 0));
    restored.meta.engine = readEngine(pattern);
    const auto storedSeed = readInteger64(pattern, "patternSeed");
    restored.meta.seed = storedSeed.has_value() ? usableSeed(*storedSeed) : restoredSeed;
    restored.meta.lastTemplate = readLastTemplate(pattern);
    restored.notes = readNotes(pattern, restored.context.bars);

    if (restored.meta.isSeeded())
        return restored; // regenerated from its seed on re-fit, so it keeps no source

    const juce::ValueTree sourceTree = pattern.getChildWithName(kSourceType);
    if (sourceTree.isValid())
    {
        const PatternContext sourceContext = readContext(sourceTree, restored.context);
        restored.source = readNotes(sourceTree, sourceContext.bars);
        restored.meta.sourceContext = sourceContext;
    }
    if (restored.source.empty())
    {
        restored.source = restored.notes;
        restored.meta.sourceContext = restored.context;
    }
    return restored;
}
} // namespace PatternState
