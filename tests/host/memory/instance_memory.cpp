// What one more instance of the built plug-in costs in JUCE's own host, heap and all:
//   instance_memory vst3|lv2 COUNT   loads one instance, then COUNT more, each prepared and played for a few
//                                    blocks, and prints the heap in use (glibc's count of allocated bytes)
//                                    that each of the COUNT added, host side and plug-in side together.
// Run under heaptrack to see where it goes.
#include "HostedPlugin.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kBlocks = 8;

std::unique_ptr<juce::AudioPluginInstance> loadAndPlay(HostedPlugin::Format format)
{
    juce::String error;
    auto plugin = HostedPlugin::load(format, error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "%s\n", error.toRawUTF8());
        std::exit(1);
    }
    plugin->prepareToPlay(kSampleRate, kBlockSize);
    juce::AudioBuffer<float> buffer(
        std::max(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), kBlockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < kBlocks; ++block)
    {
        buffer.clear();
        midi.clear();
        plugin->processBlock(buffer, midi);
    }
    return plugin;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc == 3 ? argv[1] : "";
    const int count = argc == 3 ? std::atoi(argv[2]) : 0;
    if ((kind != "vst3" && kind != "lv2") || count < 1)
    {
        std::fprintf(stderr, "usage: %s vst3|lv2 COUNT\n", argv[0]);
        return 2;
    }
    const auto format = kind == "vst3" ? HostedPlugin::Format::vst3 : HostedPlugin::Format::lv2;

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    instances.push_back(loadAndPlay(format));
    const size_t afterFirst = heapInUse();
    for (int i = 0; i < count; ++i)
        instances.push_back(loadAndPlay(format));
    const size_t afterAll = heapInUse();

    std::printf("JUCE host, %s: %zu parameters; each of %d more instances %.0f kB of heap\n",
                HostedPlugin::nameOf(format), static_cast<size_t>(instances.front()->getParameters().size()),
                count, static_cast<double>(afterAll - afterFirst) / count / 1024.0);
    instances.clear();
    return 0;
}
