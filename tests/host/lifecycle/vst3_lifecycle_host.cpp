// Plays the built VST3 and destroys it as a host does when it removes it:
//   vst3_lifecycle_host   one instance, loaded and destroyed on the main thread (this host's JUCE message
//                         thread, not the plug-in's: the plug-in carries its own copy of JUCE), played on an
//                         audio thread of its own; after that thread has ended,
//                         lifecycle_host_teardown_cue().
#include "HostedPlugin.h"
#include "lifecycle/TeardownCue.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kBlocks = 24;

// Each block moves one parameter, chosen and valued by the block's number, as host automation does.
void play(juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay(kSampleRate, kBlockSize);
    std::thread audioThread(
        [&plugin]
        {
            juce::AudioBuffer<float> buffer(
                std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), kBlockSize);
            juce::MidiBuffer midi;
            const auto& parameters = plugin.getParameters();
            for (int block = 0; block < kBlocks; ++block)
            {
                parameters[block % parameters.size()]->setValue(static_cast<float>(block % 5) / 4.0f);
                buffer.clear();
                midi.clear();
                plugin.processBlock(buffer, midi);
            }
        });
    audioThread.join();
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::String error;
    auto plugin = HostedPlugin::load(HostedPlugin::Format::vst3, error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    play(*plugin);
    lifecycle_host_teardown_cue();
    plugin.reset();
    std::printf("instance destroyed\n");
    return 0;
}
