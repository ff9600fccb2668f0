#include "BoundedAddressSpace.h"
#include "HostFixture.h"
#include "HostState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// The VST3 wrapper's bytes end with its own tree (the host's bypass), the tree's size as a little-endian
// int64 and this mark.
constexpr const char* kWrapperDataMark = "JUCEPrivateData";
// The characters of JUCE's base64 text.
constexpr const char* kBlockTextCharacters =
    "0123456789.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+";

struct WrapperData
{
    juce::MemoryBlock tree;
    juce::uint64 size = 0;
};

// The component state's text with the wrapper's tree and size edited; false for another text.
bool editWrapperData(juce::String& encoded, const std::function<void(WrapperData&)>& edit)
{
    juce::MemoryBlock bytes;
    const size_t markSize = std::strlen(kWrapperDataMark);
    if (!encoded.containsOnly(kBlockTextCharacters) || !bytes.fromBase64Encoding(encoded) ||
        bytes.getSize() < markSize + 16)
        return false;
    const auto* data = static_cast<const char*>(bytes.getData());
    const size_t sizeField = bytes.getSize() - markSize - 8;
    if (std::memcmp(data + sizeField + 8, kWrapperDataMark, markSize) != 0)
        return false;
    WrapperData wrapper;
    wrapper.size = juce::ByteOrder::littleEndianInt64(data + sizeField);
    if (wrapper.size > sizeField)
        return false;
    const size_t treeStart = sizeField - static_cast<size_t>(wrapper.size);
    wrapper.tree = juce::MemoryBlock(data + treeStart, static_cast<size_t>(wrapper.size));
    edit(wrapper);

    juce::MemoryOutputStream edited;
    edited.write(data, treeStart);
    edited.write(wrapper.tree.getData(), wrapper.tree.getSize());
    edited.writeInt64(static_cast<juce::int64>(wrapper.size));
    edited.write(kWrapperDataMark, markSize);
    encoded = edited.getMemoryBlock().toBase64Encoding();
    return true;
}

// The type and the one property JUCE writes, with the given value bytes (juce::var's binary form) and
// children.
juce::MemoryBlock bypassTree(const juce::MemoryBlock& value, const juce::MemoryBlock& childCount)
{
    juce::MemoryOutputStream tree;
    tree.write("JUCEPrivateData\0\x01\x01"
               "Bypass\0",
               25);
    tree << value << childCount;
    return tree.getMemoryBlock();
}

juce::MemoryBlock bytesOf(const char* bytes, size_t size)
{
    return juce::MemoryBlock(bytes, size);
}

juce::MemoryBlock stateOf(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    return state;
}

// Fresh and live instances of one format, with their states.
struct Instances
{
    explicit Instances(HostedPlugin::Format format)
    {
        juce::String error;
        fresh = HostedPlugin::load(format, error);
        live = HostedPlugin::load(format, error);
        if (fresh == nullptr || live == nullptr)
            return;
        live->prepareToPlay(48000.0, 512);
        for (auto* parameter : live->getParameters())
            if (parameter->getName(100) == "Density")
                parameter->setValueNotifyingHost(0.73f);
        renderOneBlock(*live);
        freshState = stateOf(*fresh);
        liveState = stateOf(*live);
    }

    bool loaded() const { return fresh != nullptr && live != nullptr && freshState != liveState; }

    // Restores the state into both while the address space is bounded; false when nothing could be bounded.
    bool restore(const juce::MemoryBlock& state)
    {
        const BoundedAddressSpace bound;
        fresh->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        live->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        return bound.bounded();
    }

    std::unique_ptr<juce::AudioPluginInstance> fresh;
    std::unique_ptr<juce::AudioPluginInstance> live;
    juce::MemoryBlock freshState;
    juce::MemoryBlock liveState;
};
} // namespace

// The VST3 wrapper trusts the size it wrote at the end of the state, and JUCE's tree reader the counts in the
// tree: a state damaged there changes neither a fresh nor a live instance, and the host lives on.
TEST(HostDamagedVst3State, DamagedWrapperDataChangesNoInstance)
{
    const struct
    {
        const char* name;
        std::function<void(WrapperData&)> damage;
    } cases[] = {
        {"a size 4 GB too large", [](WrapperData& w) { w.size += juce::uint64{1} << 32; }},
        {"a size beyond the state", [](WrapperData& w) { w.size += 100000; }},
        {"the largest size", [](WrapperData& w) { w.size = ~juce::uint64{0}; }},
        {"a 2 GB value in the tree",
         [](WrapperData& w)
         {
             w.tree = bypassTree(bytesOf("\x04\xff\xff\xff\x7f\x08", 6), bytesOf("\x00", 1));
             w.size = w.tree.getSize();
         }},
        {"2^31 - 1 children in the tree",
         [](WrapperData& w)
         {
             w.tree = bypassTree(bytesOf("\x01\x01\x03", 3), bytesOf("\x04\xff\xff\xff\x7f", 5));
             w.size = w.tree.getSize();
         }},
    };

    Instances instances(HostedPlugin::Format::vst3);
    ASSERT_TRUE(instances.loaded());
    for (const auto& c : cases)
    {
        const auto damaged = editEncodedState(instances.liveState, [&](juce::String& encoded)
                                              { return editWrapperData(encoded, c.damage); });
        ASSERT_GT(damaged.getSize(), 0u) << c.name;
        ASSERT_TRUE(instances.restore(damaged));
        EXPECT_EQ(stateOf(*instances.fresh), instances.freshState) << c.name;
        EXPECT_EQ(stateOf(*instances.live), instances.liveState) << c.name;
    }
    // The wrapper's own data is read as before.
    const auto sound = editEncodedState(instances.liveState, [](juce::String& encoded)
                                        { return editWrapperData(encoded, [](WrapperData&) {}); });
    ASSERT_TRUE(instances.restore(sound));
    EXPECT_EQ(stateOf(*instances.fresh), instances.liveState);
}

// The plug-in's own state text within an LV2 host state: the Turtle's other values are the host's ports,
// which the host restores itself.
juce::String pluginStateText(const juce::MemoryBlock& hostState)
{
    juce::String text;
    editEncodedState(hostState,
                     [&](juce::String& encoded)
                     {
                         juce::MemoryBlock blob;
                         if (text.isEmpty() && encoded.containsOnly(kBlockTextCharacters) &&
                             blob.fromBase64Encoding(encoded) && blob.toString().startsWith("VC2!"))
                             text = encoded;
                         return false;
                     });
    return text;
}

// JUCE's LV2 host keeps the plug-in's state text in its Turtle: a text whose byte count is damaged changes
// neither a fresh nor a live instance, and the host lives on.
TEST(HostDamagedLv2State, DamagedStateTextCountChangesNoInstance)
{
    Instances instances(HostedPlugin::Format::lv2);
    ASSERT_TRUE(instances.loaded());
    // Negative, 2^32 - 1, 2^31, just under 2 GB (an int holds it) and none.
    for (const char* count : {"-1", "4294967295", "2147483648", "2000000000", ""})
    {
        const auto damaged = editEncodedState(
            instances.liveState,
            [&](juce::String& encoded)
            {
                juce::MemoryBlock blob;
                if (!encoded.containsOnly(kBlockTextCharacters) || !encoded.containsChar('.') ||
                    !blob.fromBase64Encoding(encoded) || !blob.toString().startsWith("VC2!"))
                    return false;
                encoded = count + encoded.fromFirstOccurrenceOf(".", true, false);
                return true;
            });
        ASSERT_GT(damaged.getSize(), 0u) << count;
        ASSERT_TRUE(instances.restore(damaged));
        EXPECT_EQ(pluginStateText(stateOf(*instances.fresh)), pluginStateText(instances.freshState)) << count;
        EXPECT_EQ(pluginStateText(stateOf(*instances.live)), pluginStateText(instances.liveState)) << count;
    }
}
