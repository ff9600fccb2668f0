#include "PluginProcessor.h"

#include "PatternState.h"
#include "StateBlob.h"
#include "StateKeys.h"
#include "StateValues.h"

#include <cmath>
#include <unordered_set>

namespace
{
const juce::Identifier kPatternType{StateKeys::kPattern};

void removePatternChildren(juce::ValueTree& tree)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild(i).hasType(kPatternType))
            tree.removeChild(i, nullptr);
}

// Settings that JUCE or the editor read back with JUCE's own text conversions, which have undefined
// behaviour on some texts, are stored as values of their type; a parameter value that is missing or not a
// finite number becomes the parameter's default, written into the tree: JUCE writes a value back only
// when the parameter moves, so a value left out would stay out of every later save. JUCE takes a
// parameter's value from any child whose "id" names the parameter, whatever the child's type.
void normaliseRestoredSettings(juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty{"id"};
    static const juce::Identifier valueProperty{"value"};
    static const juce::Identifier editorScaleProperty{StateKeys::kEditorScale};
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const juce::Identifier name = tree.getPropertyName(i);
        if (name.toString().startsWith(StateKeys::kLockPrefix))
            tree.setProperty(name, readFlag(tree, name).value_or(false), nullptr);
    }
    if (const auto scale = readNumber(tree, editorScaleProperty))
    {
        if (std::isfinite(*scale))
            tree.setProperty(editorScaleProperty, *scale, nullptr);
        else
            tree.removeProperty(editorScaleProperty, nullptr);
    }
    for (auto child : tree)
    {
        const auto* parameter = parameters.getParameter(child[idProperty].toString());
        if (parameter == nullptr)
            continue;
        const auto value = readNumber(child, valueProperty);
        const bool usable = value.has_value() && std::isfinite(*value);
        child.setProperty(
            valueProperty,
            usable ? *value : static_cast<double>(parameter->convertFrom0to1(parameter->getDefaultValue())),
            nullptr);
    }
}

// An element may give an attribute once. JUCE's parser keeps every copy, and the tree then reads the
// first while a save keeps the last, so a state that repeats one would change on its next save.
bool repeatsAProperty(const juce::ValueTree& tree)
{
    std::unordered_set<juce::String> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (!names.insert(tree.getPropertyName(i).toString()).second)
            return true;
    for (const auto& child : tree)
        if (repeatsAProperty(child))
            return true;
    return false;
}

void restorePattern(TolvaneAudioProcessor& processor, const juce::ValueTree& pattern)
{
    auto restored = PatternState::read(pattern, processor.currentContext(), processor.currentSeed.load());
    processor.setBarLockMask(restored.barLockMask);
    processor.commitPattern(std::move(restored.notes), std::move(restored.source), restored.context,
                            restored.meta);
}

// An older state holds only a seed: its pattern came from the template engine.
void restoreWithoutPattern(TolvaneAudioProcessor& processor)
{
    processor.setBarLockMask(0);
    const auto context = processor.currentContext();
    TolvaneAudioProcessor::PatternMeta meta;
    meta.engine = BasslineGen::kTemplateEngine;
    meta.seed = processor.currentSeed.load();
    meta.lastTemplate = -1;
    BasslineGen::Pattern notes;
    if (meta.seed != 0)
        notes =
            processor.smelvePattern(meta.seed, {}, context, context, meta.engine, meta.lastTemplate, nullptr);
    processor.commitPattern(std::move(notes), {}, context, meta);
}
} // namespace

void TolvaneAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::ValueTree state;
    {
        const juce::ScopedLock lock(stateTreeLock);
        state = apvts.copyState();
    }
    removePatternChildren(state);

    BasslineGen::Pattern notes;
    BasslineGen::Pattern source;
    PatternContext context;
    PatternMeta meta;
    copyPattern(notes, &context, &meta, &source);
    state.appendChild(PatternState::write(notes, context, meta, barLockMask(), source), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void TolvaneAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlob(data, sizeInBytes);
    if (xml == nullptr)
        return;

    juce::ValueTree tree = juce::ValueTree::fromXml(*xml);
    if (repeatsAProperty(tree))
        return;
    const juce::ValueTree pattern = tree.getChildWithName(kPatternType).createCopy();
    removePatternChildren(tree);
    normaliseRestoredSettings(tree, apvts);
    // Read while the tree is still ours alone.
    const uint32_t seed = PatternState::usableSeed(readInteger64(tree, StateKeys::kSeed).value_or(0));
    {
        const juce::ScopedLock lock(stateTreeLock);
        if (!xml->getTagName().equalsIgnoreCase(apvts.state.getType().toString()))
            return;
        apvts.replaceState(tree);
    }
    currentSeed.store(seed);

    if (pattern.isValid())
        restorePattern(*this, pattern);
    else
        restoreWithoutPattern(*this);
}
