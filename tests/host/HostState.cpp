#include "HostState.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::MemoryBlock editEncodedState(const juce::MemoryBlock& hostState,
                                   const std::function<bool(juce::String& encoded)>& edit)
{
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
            turtle = turtle.replaceSection(quote + 1, end - quote - 1, encoded);
            return juce::MemoryBlock(turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
        }
        quote = end;
    }
    return {};
}
