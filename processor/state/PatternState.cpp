/*
 * Turns the live bass pattern, its key/scale/bars/octave context, its engine, seed and template
 * provenance, its bar-lock mask and an optional source pattern into a PATTERN value tree, and
 * reads such a tree back. Each note becomes an "N" child, and the source goes into a SOURCE child
 * with its own context. Reading treats every attribute as untrusted. Numbers are clamped into
 * range, and absent or non-finite values take fall-backs. Notes are finalised for the bar count
 * that was read. A seeded pattern is returned without a source; an unseeded one always gets a
 * source, its own notes if nothing else.
 */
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

// The attributes of a PATTERN or SOURCE tree and of its notes.
namespace Attribute
{
const juce::Identifier kVersion{"version"};
const juce::Identifier kEngine{"engine"};
const juce::Identifier kPatternSeed{"patternSeed"};
const juce::Identifier kBarLocks{"barLocks"};
const juce::Identifier kLastTemplate{"lastTemplate"};
const juce::Identifier kKey{"key"};
const juce::Identifier kScale{"scale"};
const juce::Identifier kBars{"bars"};
const juce::Identifier kOctave{"octave"};
// Single-letter names keep each note's child small, since one child is written per note.
const juce::Identifier kStep{"s"};
const juce::Identifier kPitch{"n"};
const juce::Identifier kVelocity{"v"};
const juce::Identifier kLength{"l"};
const juce::Identifier kSlide{"g"};
} // namespace Attribute

// Written as "version" on every PATTERN tree.
constexpr int kFormatVersion = 2;
// A step outside -1..1000 is clamped, and a missing or non-finite step reads as -1.
constexpr int32_t kMaxStoredStep = 1000;
constexpr int32_t kMaxStoredTemplate = 1000;
// Beyond this magnitude the engine reads as 0, so the truncated value always fits an int32_t.
constexpr double kMaxEngineMagnitude = 1.0e9;
constexpr int32_t kFallbackPitch = 36;
constexpr float kFallbackVelocity = 0.8f;
constexpr float kFallbackLength = 1.0f;

// Writes exactly the four attributes that readContext reads back.
void writeContext(juce::ValueTree& tree, const PatternContext& context)
{
    tree.setProperty(Attribute::kKey, context.key, nullptr);
    tree.setProperty(Attribute::kScale, context.scale, nullptr);
    tree.setProperty(Attribute::kBars, context.bars, nullptr);
    tree.setProperty(Attribute::kOctave, context.octave, nullptr);
}

// Notes are appended in pattern order, with velocity and length widened to double.
void appendNotes(juce::ValueTree& tree, const BasslineGen::Pattern& notes)
{
    for (const auto& note : notes)
    {
        juce::ValueTree child(kNoteType);
        child.setProperty(Attribute::kStep, note.step, nullptr);
        child.setProperty(Attribute::kPitch, note.pitch, nullptr);
        child.setProperty(Attribute::kVelocity, static_cast<double>(note.velocity), nullptr);
        child.setProperty(Attribute::kLength, static_cast<double>(note.length), nullptr);
        child.setProperty(Attribute::kSlide, note.slide, nullptr);
        tree.appendChild(child, nullptr);
    }
}

// A finite integer part clamped to low..high, or the fall-back for an absent or non-finite value.
int32_t readClampedInteger(const juce::ValueTree& tree, const juce::Identifier& name, int32_t low,
                           int32_t high, int32_t fallback)
{
    // For example, a stored -3.9 with low 0 truncates to -3 and clamps to 0.
    const auto value = readNumber(tree, name);
    if (!value.has_value() || !std::isfinite(*value))
        return fallback;
    return integerPartClamped(*value, low, high);
}

// The largest bar count a pattern comes in that is not above the stored one, at least the smallest.
int32_t barCountFromStored(int32_t bars)
{
    // Keeps the last count in kBarCounts that is not above bars. If the counts were 1, 2 and 4 and
    // bars were 3, fitting would become 1, then 2, and skip 4.
    int32_t fitting = BasslineGen::kBarCounts.front();
    for (const int32_t count : BasslineGen::kBarCounts)
        if (count <= bars)
            fitting = count;
    return fitting;
}

// A float narrowed from a double without the undefined conversion of values beyond the float range.
float narrowed(double value)
{
    // Values beyond the float range become infinities, while NaN passes through the cast.
    constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
    if (value > kFloatMax)
        return std::numeric_limits<float>::infinity();
    if (value < -kFloatMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

float readFloat(const juce::ValueTree& tree, const juce::Identifier& name, float fallback)
{
    const auto value = readNumber(tree, name);
    // Finiteness is not checked here, so a note's velocity or length may be infinite or NaN when
    // it reaches finalisePattern.
    return value.has_value() ? narrowed(*value) : fallback;
}

int32_t readEngine(const juce::ValueTree& pattern)
{
    const auto value = readNumber(pattern, Attribute::kEngine);
    // An absent engine means the template engine, but a present engine that is unusable reads as
    // 0.
    if (!value.has_value())
        return BasslineGen::kTemplateEngine;
    if (!std::isfinite(*value) || std::abs(*value) >= kMaxEngineMagnitude)
        return 0;
    return static_cast<int32_t>(std::trunc(*value));
}

int32_t readLastTemplate(const juce::ValueTree& pattern)
{
    const auto value = readNumber(pattern, Attribute::kLastTemplate);
    // -1 stands for no template, both when the attribute is absent and when it is non-finite.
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
    pattern.setProperty(Attribute::kVersion, kFormatVersion, nullptr);
    pattern.setProperty(Attribute::kEngine, meta.engine, nullptr);
    // The seed is stored as a 64-bit value so the whole uint32_t range stays positive.
    pattern.setProperty(Attribute::kPatternSeed, static_cast<juce::int64>(meta.seed), nullptr);
    writeContext(pattern, context);
    pattern.setProperty(Attribute::kBarLocks, static_cast<int>(barLockMask), nullptr);
    pattern.setProperty(Attribute::kLastTemplate, meta.lastTemplate, nullptr);
    appendNotes(pattern, notes);
    // No SOURCE child is written for an empty source, so on reading its absence is handled by the
    // empty-source fall-back.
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
    using namespace Parameters;
    // Each field falls back on its own, so a tree missing only "scale" keeps its other stored
    // fields.
    context.key = readClampedInteger(tree, Attribute::kKey, 0, kKey.lastIndex(), fallback.key);
    context.scale = readClampedInteger(tree, Attribute::kScale, 0, kScale.lastIndex(), fallback.scale);
    context.octave =
        readClampedInteger(tree, Attribute::kOctave, kBaseOctave.min, kBaseOctave.max, fallback.octave);
    // Bars are first clamped to 1..kMaxBars and then snapped down to a count a pattern comes in.
    context.bars = barCountFromStored(
        readClampedInteger(tree, Attribute::kBars, 1, BasslineGen::kMaxBars, fallback.bars));
    return context;
}

BasslineGen::Pattern readNotes(const juce::ValueTree& tree, int32_t bars)
{
    BasslineGen::Pattern notes;
    for (const auto& child : tree)
    {
        // Children of any other type, including SOURCE, are skipped.
        if (!child.hasType(kNoteType))
            continue;
        BasslineGen::BassNote note{};
        note.step = readClampedInteger(child, Attribute::kStep, -1, kMaxStoredStep, -1);
        note.pitch = readClampedInteger(child, Attribute::kPitch, 0, 127, kFallbackPitch);
        note.velocity = readFloat(child, Attribute::kVelocity, kFallbackVelocity);
        note.length = readFloat(child, Attribute::kLength, kFallbackLength);
        note.slide = readFlag(child, Attribute::kSlide).value_or(false);
        notes.push_back(note);
    }
    BasslineGen::finalisePattern(notes, bars);
    return notes;
}

uint32_t usableSeed(int64_t stored)
{
    // 0, negatives and anything above UINT32_MAX all give 0. For example, 4294967296 gives 0 and 5
    // gives 5.
    return stored >= 1 && stored <= static_cast<int64_t>(UINT32_MAX) ? static_cast<uint32_t>(stored) : 0u;
}

Restored read(const juce::ValueTree& pattern, const PatternContext& fallbackContext, uint32_t restoredSeed)
{
    Restored restored;
    restored.context = readContext(pattern, fallbackContext);
    restored.barLockMask =
        static_cast<uint32_t>(readClampedInteger(pattern, Attribute::kBarLocks, 0, 255, 0));
    restored.meta.engine = readEngine(pattern);
    const auto storedSeed = readInteger64(pattern, Attribute::kPatternSeed);
    // A missing patternSeed takes the seed restored elsewhere, but a present one out of range
    // becomes 0.
    restored.meta.seed = storedSeed.has_value() ? usableSeed(*storedSeed) : restoredSeed;
    restored.meta.lastTemplate = readLastTemplate(pattern);
    restored.notes = readNotes(pattern, restored.context.bars);

    if (restored.meta.isSeeded())
        return restored; // regenerated from its seed on re-fit, so it keeps no source

    const juce::ValueTree sourceTree = pattern.getChildWithName(kSourceType);
    if (sourceTree.isValid())
    {
        // Any context attribute the source lacks is taken from the pattern's own restored context.
        const PatternContext sourceContext = readContext(sourceTree, restored.context);
        restored.source = readNotes(sourceTree, sourceContext.bars);
        restored.meta.sourceContext = sourceContext;
    }
    // This covers a missing SOURCE child as well as one with no notes; the live notes then serve
    // as their own source.
    if (restored.source.empty())
    {
        restored.source = restored.notes;
        restored.meta.sourceContext = restored.context;
    }
    return restored;
}
} // namespace PatternState
