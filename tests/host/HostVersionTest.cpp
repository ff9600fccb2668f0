#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <memory>

// Both formats show hosts the project version of the build (TOLVANE_VERSION*, from CMake).

TEST(HostVersion, Vst3HostReadsTheProjectVersion)
{
    juce::String error;
    const auto plugin = HostedPlugin::load(HostedPlugin::Format::vst3, error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_EQ(plugin->getPluginDescription().version, TOLVANE_VERSION);
}

namespace
{
struct LilvDeleter
{
    void operator()(LilvWorld* world) const { lilv_world_free(world); }
    void operator()(LilvNode* node) const { lilv_node_free(node); }
};
using World = std::unique_ptr<LilvWorld, LilvDeleter>;
using Node = std::unique_ptr<LilvNode, LilvDeleter>;
} // namespace

// JUCE's LV2 host leaves the description's version empty, so this asks lilv, the library LV2 hosts read
// bundles with. LV2 has no major version (a new major is a new URI): the minor and micro are the project's.
TEST(HostVersion, Lv2HostReadsTheProjectVersion)
{
    const World world(lilv_world_new());
    const Node bundle(lilv_new_file_uri(world.get(), nullptr, TOLVANE_LV2_BUNDLE "/"));
    lilv_world_load_bundle(world.get(), bundle.get());
    const Node uri(lilv_new_uri(world.get(), TOLVANE_LV2_URI));
    ASSERT_NE(lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), uri.get()), nullptr);
    // The manifest only names the plug-in; its description is in the data files a host loads on demand.
    ASSERT_GT(lilv_world_load_resource(world.get(), uri.get()), 0);

    const auto property = [&](const LilvNode* subject, const char* predicate)
    {
        const Node predicateNode(lilv_new_uri(world.get(), predicate));
        return Node(lilv_world_get(world.get(), subject, predicateNode.get(), nullptr));
    };
    const Node minor = property(uri.get(), LV2_CORE__minorVersion);
    const Node micro = property(uri.get(), LV2_CORE__microVersion);
    ASSERT_NE(minor, nullptr);
    ASSERT_NE(micro, nullptr);
    EXPECT_EQ(lilv_node_as_int(minor.get()), TOLVANE_VERSION_MINOR);
    EXPECT_EQ(lilv_node_as_int(micro.get()), TOLVANE_VERSION_PATCH);

    const Node release = property(uri.get(), "http://usefulinc.com/ns/doap#release");
    ASSERT_NE(release, nullptr);
    const Node revision = property(release.get(), "http://usefulinc.com/ns/doap#revision");
    ASSERT_NE(revision, nullptr);
    EXPECT_STREQ(lilv_node_as_string(revision.get()), TOLVANE_VERSION);
}
