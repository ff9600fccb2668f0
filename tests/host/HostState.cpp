/*
 * Finds and rewrites the base64 text that carries a plug-in's state inside a host's saved state.
 * The host state is tried first as JUCE binary XML and otherwise as Turtle text scanned quote by
 * quote. editEncodedState is the one walker. editPluginState plugs in a callback that decodes each
 * candidate, edits its XML tree and re-encodes it with the trailing bytes kept. pluginStateOf
 * reuses the walker read-only: its callback always returns false, so nothing is rewritten.
 */
#include "HostState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

juce::MemoryBlock editEncodedState(const juce::MemoryBlock& hostState,
                                   const std::function<bool(juce::String& encoded)>& edit)
{
    // When the bytes parse as binary XML, each child's text is offered in turn, and only the first
    // one the callback accepts is replaced.
    if (auto wrapper = juce::AudioProcessor::getXmlFromBinary(hostState.getData(),
                                                              static_cast<int>(hostState.getSize())))
    {
        for (auto* child : wrapper->getChildIterator())
        {
            juce::String encoded = child->getAllSubText().trim();
            if (edit(encoded))
            {
                child->deleteAllTextElements();
                child->addTextElement(encoded);
                juce::MemoryBlock result;
                juce::AudioProcessor::copyXmlToBinary(*wrapper, result);
                return result;
            }
        }
        // Parsed as XML but no child accepted gives an empty block, with no fallback to the Turtle
        // scan.
        return {};
    }

    juce::String turtle = hostState.toString();
    for (int quote = turtle.indexOfChar('"'); quote >= 0; quote = turtle.indexOfChar(quote + 1, '"'))
    {
        const int end = turtle.indexOfChar(quote + 1, '"');
        if (end < 0)
            break;
        juce::String encoded = turtle.substring(quote + 1, end);
        if (edit(encoded))
        {
            // The length end - quote - 1 covers only the literal's content, so both quotes stay in
            // place.
            turtle = turtle.replaceSection(quote + 1, end - quote - 1, encoded);
            return juce::MemoryBlock(turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
        }
        // Moving quote to the closing quote makes the next search start after it, so quotes pair
        // as open and close. For a "x" b "y", the literals are x (2 to 4) and then y (8 to 10).
        quote = end;
    }
    return {};
}

namespace
{
// The plug-in's tree within one encoded text, null for another text.
std::unique_ptr<juce::XmlElement> pluginStateIn(const juce::String& encoded, juce::MemoryBlock& pluginState)
{
    // This yields null for text that is not base64 or whose bytes are not binary XML rooted at
    // "Pelmarch".
    if (!pluginState.fromBase64Encoding(encoded))
        return nullptr;
    auto xml = juce::AudioProcessor::getXmlFromBinary(pluginState.getData(),
                                                      static_cast<int>(pluginState.getSize()));
    return xml != nullptr && xml->hasTagName("Pelmarch") ? std::move(xml) : nullptr;
}

// Replaces one encoded text's plug-in state by its edited tree; false for another text.
bool editEncodedPluginState(juce::String& encoded, const std::function<void(juce::XmlElement&)>& edit)
{
    juce::MemoryBlock pluginState;
    auto xml = pluginStateIn(encoded, pluginState);
    if (xml == nullptr)
        return false;
    // Binary XML: "VC2!", the text's size in four bytes, the text and its terminating zero.
    const auto* bytes = static_cast<const char*>(pluginState.getData());
    // The header, the size field and the zero take 9 bytes. A text size of 100 gives a 109-byte
    // blob, and a 120-byte state keeps 11 trailing bytes; std::min leaves no trailing bytes when
    // the state is shorter.
    const auto blobSize = 9 + static_cast<size_t>(juce::ByteOrder::littleEndianInt(bytes + 4));
    const auto size = pluginState.getSize();
    // This is copied out now because copyXmlToBinary below overwrites pluginState.
    const juce::MemoryBlock trailing(bytes + std::min(blobSize, size), size - std::min(blobSize, size));

    edit(*xml);
    juce::AudioProcessor::copyXmlToBinary(*xml, pluginState);
    pluginState.append(trailing.getData(), trailing.getSize());
    encoded = pluginState.toBase64Encoding();
    return true;
}
} // namespace

juce::MemoryBlock editPluginState(const juce::MemoryBlock& hostState,
                                  const std::function<void(juce::XmlElement& pluginState)>& edit)
{
    return editEncodedState(hostState,
                            [&](juce::String& encoded) { return editEncodedPluginState(encoded, edit); });
}

std::unique_ptr<juce::XmlElement> pluginStateOf(const juce::MemoryBlock& hostState)
{
    std::unique_ptr<juce::XmlElement> found;
    editEncodedState(hostState,
                     [&](juce::String& encoded)
                     {
                         juce::MemoryBlock pluginState;
                         // Only the first match is kept. Returning false keeps the walk going, and
                         // the block it returns is discarded.
                         if (found == nullptr)
                             found = pluginStateIn(encoded, pluginState);
                         return false;
                     });
    return found;
}
