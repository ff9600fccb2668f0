/*
 * Loads the built plug-in through JUCE's own hosting classes at 48 kHz with 512-sample blocks.
 * VST3 is loaded by its bundle path. LV2 is loaded only after its URI is confirmed among those
 * found in the bundle's parent folder. Failures leave a message in the caller's error string and
 * return null.
 */
#include "HostedPlugin.h"

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> instantiate(juce::AudioPluginFormat& format,
                                                       const juce::String& identifier, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, identifier);
    if (types.isEmpty())
    {
        error = "no plug-in found at " + identifier;
        return nullptr;
    }
    // When the identifier yields several descriptions, only the first is instantiated.
    return format.createInstanceFromDescription(*types[0], kSampleRate, kBlockSize, error);
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::load(Format format, juce::String& error)
{
    if (format == Format::vst3)
    {
        juce::VST3PluginFormat vst3;
        return instantiate(vst3, TOLVANE_VST3_BUNDLE, error);
    }

    // An LV2 host searches a folder of bundles and addresses the plug-in by its URI.
    juce::LV2PluginFormat lv2;
    const juce::File bundle(TOLVANE_LV2_BUNDLE);
    const auto found = lv2.searchPathsForPlugins(
        juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), false, false);
    // Checking the URI first lets the error list every URI the search did find.
    if (!found.contains(TOLVANE_LV2_URI))
    {
        error = "URI not found in " + bundle.getParentDirectory().getFullPathName() + ": " +
                found.joinIntoString(", ");
        return nullptr;
    }
    return instantiate(lv2, TOLVANE_LV2_URI, error);
}
