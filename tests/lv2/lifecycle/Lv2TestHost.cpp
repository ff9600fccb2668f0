/*
 * Runs one LV2 plug-in through lilv, with the features a minimal host gives it. Lv2TestHost loads
 * the bundle, finds the plug-in, maps URIs to URIDs under a mutex and collects the parameter
 * ports. It also builds the null-terminated feature list: URID map, options carrying the maximum
 * block length, and bounded block length. Instance instantiates the plug-in with those features,
 * connects every audio, atom and control port to buffers it owns, and activates it. run and play
 * then drive blocks with an empty input sequence, and saveState and restoreState go through lilv's
 * state API. An Instance holds a reference to its host and the feature list points into host
 * members, so the host must outlive its instances and stay where it was built.
 */
#include "Lv2TestHost.h"

#include <lv2/atom/atom.h>

#include <stdexcept>
#include <thread>

namespace
{
// Each atom buffer, input and output, is 64 KiB.
constexpr size_t kAtomCapacity = 1 << 16;

// Frees its node when it goes out of scope. Copying is deleted so that each node is freed once.
struct OwnedNode
{
    LilvNode* node;
    explicit OwnedNode(LilvNode* n) : node(n) {}
    ~OwnedNode() { lilv_node_free(node); }
    OwnedNode(const OwnedNode&) = delete;
    OwnedNode& operator=(const OwnedNode&) = delete;
};

// Takes ownership of the node and frees it. A missing node gives the fallback.
float numberOr(LilvNode* value, float fallback)
{
    const float number = value != nullptr ? lilv_node_as_float(value) : fallback;
    lilv_node_free(value);
    return number;
}
} // namespace

Lv2TestHost::Lv2TestHost(const std::string& bundlePath, const std::string& pluginUri)
    : world(lilv_world_new())
{
    // Adds a trailing slash so the file URI names the bundle directory.
    const std::string bundle = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
    const OwnedNode bundleUri(lilv_new_file_uri(world, nullptr, bundle.c_str()));
    lilv_world_load_bundle(world, bundleUri.node);
    const OwnedNode uri(lilv_new_uri(world, pluginUri.c_str()));
    // Only this bundle was loaded into the world, so the lookup searches only its plug-ins.
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri.node);
    if (plugin == nullptr)
        throw std::runtime_error("no plug-in " + pluginUri + " in " + bundlePath);

    // Written as the type of the input sequence in every runBlock.
    atomSequence = map(LV2_ATOM__Sequence);
    readParameters();

    // One instance option gives maxBlockLength as an Atom Int, pointing at the member. The
    // all-zero entry ends the array.
    options = {{LV2_OPTIONS_INSTANCE, 0, map("http://lv2plug.in/ns/ext/buf-size#maxBlockLength"),
                sizeof(maxBlockLength), map(LV2_ATOM__Int), &maxBlockLength},
               {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    optionsFeature.data = options.data();
    // The null entry ends the list, as LV2 feature arrays require.
    features = {&mapFeature, &optionsFeature, &boundedBlockFeature, nullptr};
}

Lv2TestHost::~Lv2TestHost()
{
    // The plugin pointer belongs to the world and is invalid after this.
    lilv_world_free(world);
}

LV2_URID Lv2TestHost::mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2TestHost*>(handle)->map(uri);
}

const char* Lv2TestHost::unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    auto& host = *static_cast<Lv2TestHost*>(handle);
    const std::lock_guard<std::mutex> lock(host.uridLock);
    // URIDs start at 1, so 0 and any number never handed out give nullptr.
    return urid >= 1 && urid <= host.uris.size() ? host.uris[urid - 1]->c_str() : nullptr;
}

// emplace keeps an existing entry, so a repeated URI returns its first URID. For example, "a"
// gives 1, "b" gives 2, and "a" again gives 1. uris points at the map's keys, which stay in place
// as std::map grows.
LV2_URID Lv2TestHost::map(const std::string& uri)
{
    const std::lock_guard<std::mutex> lock(uridLock);
    const auto next = static_cast<LV2_URID>(urids.size() + 1);
    const auto [entry, added] = urids.emplace(uri, next);
    if (added)
        uris.push_back(&entry->first);
    return entry->second;
}

// Keeps input control ports with no lv2:designation, in port order. A missing minimum reads as 0,
// a missing maximum as 1, and a missing default as the minimum.
void Lv2TestHost::readParameters()
{
    const OwnedNode controlPort(lilv_new_uri(world, LV2_CORE__ControlPort));
    const OwnedNode inputPort(lilv_new_uri(world, LV2_CORE__InputPort));
    const OwnedNode designation(lilv_new_uri(world, LV2_CORE__designation));
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports(plugin); ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        if (!lilv_port_is_a(plugin, port, controlPort.node) || !lilv_port_is_a(plugin, port, inputPort.node))
            continue;
        LilvNodes* designations = lilv_port_get_value(plugin, port, designation.node);
        const bool designated = designations != nullptr && lilv_nodes_size(designations) > 0;
        lilv_nodes_free(designations);
        if (designated)
            continue;
        LilvNode* fallback = nullptr;
        LilvNode* minimum = nullptr;
        LilvNode* maximum = nullptr;
        lilv_port_get_range(plugin, port, &fallback, &minimum, &maximum);
        LilvNode* name = lilv_port_get_name(plugin, port);
        const float lowest = numberOr(minimum, 0.0f);
        parameters.push_back({lilv_node_as_string(lilv_port_get_symbol(plugin, port)),
                              name != nullptr ? lilv_node_as_string(name) : "", index, lowest,
                              numberOr(maximum, 1.0f), numberOr(fallback, lowest)});
        lilv_node_free(name);
    }
    // moveParameterPort divides by the parameter count, so an empty list would leave it with
    // nothing to pick.
    if (parameters.empty())
        throw std::runtime_error("the plug-in has no parameter ports");
}

const Lv2TestHost::Parameter& Lv2TestHost::parameter(const std::string& symbol) const
{
    for (const auto& candidate : parameters)
        if (candidate.symbol == symbol)
            return candidate;
    throw std::out_of_range("no parameter port " + symbol);
}

Lv2TestHost::Instance::Instance(Lv2TestHost& owner)
    : host(owner), atomInput(kAtomCapacity), atomOutput(kAtomCapacity)
{
    instance = lilv_plugin_instantiate(host.plugin, kSampleRate, host.features.data());
    if (instance == nullptr)
        throw std::runtime_error("the plug-in could not be instantiated");

    const OwnedNode audioPort(lilv_new_uri(host.world, LV2_CORE__AudioPort));
    const OwnedNode controlPort(lilv_new_uri(host.world, LV2_CORE__ControlPort));
    const OwnedNode inputPort(lilv_new_uri(host.world, LV2_CORE__InputPort));
    const OwnedNode atomPort(lilv_new_uri(host.world, LV2_ATOM__AtomPort));
    const uint32_t portCount = lilv_plugin_get_num_ports(host.plugin);
    // Sized once for all ports before any connection, so the addresses given to the plug-in stay
    // valid.
    controls.resize(portCount, 0.0f);
    for (uint32_t index = 0; index < portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(host.plugin, index);
        const bool isInput = lilv_port_is_a(host.plugin, port, inputPort.node);
        if (lilv_port_is_a(host.plugin, port, audioPort.node))
        {
            // Every audio port, input or output, gets its own zeroed buffer of kBlockSize floats.
            audioOutputs.emplace_back(kBlockSize, 0.0f);
            lilv_instance_connect_port(instance, index, audioOutputs.back().data());
        }
        else if (lilv_port_is_a(host.plugin, port, atomPort.node))
        {
            // All atom inputs share one buffer, and all atom outputs share the other.
            lilv_instance_connect_port(instance, index, isInput ? atomInput.data() : atomOutput.data());
        }
        else if (lilv_port_is_a(host.plugin, port, controlPort.node))
        {
            LilvNode* fallback = nullptr;
            lilv_port_get_range(host.plugin, port, &fallback, nullptr, nullptr);
            // Each control port starts at its declared default, or 0 without one. This includes
            // output and designated ports.
            controls[index] = numberOr(fallback, 0.0f);
            lilv_instance_connect_port(instance, index, &controls[index]);
        }
    }
    lilv_instance_activate(instance);
}

Lv2TestHost::Instance::~Instance()
{
    // Deactivates before freeing, the order LV2 requires.
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

LV2_Handle Lv2TestHost::Instance::handle() const
{
    return lilv_instance_get_handle(instance);
}

void Lv2TestHost::Instance::play(int blocks)
{
    std::thread audio(
        [this, blocks]
        {
            for (int block = 0; block < blocks; ++block)
            {
                moveParameterPort(playedBlocks + block);
                runBlock();
            }
        });
    audio.join();
    // Counted after the join, so block numbers carry on across calls and each call moves different
    // ports.
    playedBlocks += blocks;
}

void Lv2TestHost::Instance::run(int blocks)
{
    for (int block = 0; block < blocks; ++block)
        runBlock();
}

void Lv2TestHost::Instance::moveParameterPort(int block)
{
    const auto& parameter = host.parameters[static_cast<size_t>(block) % host.parameters.size()];
    // (block × 7) mod 10 runs 0 to 9, so the fraction runs 0 to 1. For example, block 1 gives 7/9,
    // block 2 gives 4/9 and block 3 gives 1/9. With 14 parameters, block 15 moves parameter 1.
    const float fraction = static_cast<float>((block * 7) % 10) / 9.0f;
    controls[parameter.port] = parameter.minimum + (parameter.maximum - parameter.minimum) * fraction;
}

// No events in, room for the plug-in's out.
void Lv2TestHost::Instance::runBlock()
{
    // Reset every block. An input sequence whose size covers only its body carries no events.
    auto* input = reinterpret_cast<LV2_Atom_Sequence*>(atomInput.data());
    input->atom.type = host.atomSequence;
    input->atom.size = sizeof(LV2_Atom_Sequence_Body);
    input->body.unit = 0;
    input->body.pad = 0;
    auto* output = reinterpret_cast<LV2_Atom_Sequence*>(atomOutput.data());
    // The output atom's size tells the plug-in how much room it has. It is reset every block
    // because the plug-in writes its own size there.
    output->atom.type = 0;
    output->atom.size = static_cast<uint32_t>(kAtomCapacity - sizeof(LV2_Atom));
    lilv_instance_run(instance, kBlockSize);
}

std::string Lv2TestHost::Instance::saveState()
{
    LilvState* state =
        lilv_state_new_from_instance(host.plugin, instance, &host.uridMap, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, 0, host.features.data());
    if (state == nullptr)
        throw std::runtime_error("the plug-in's state could not be saved");
    char* text =
        lilv_state_to_string(host.world, &host.uridMap, &host.uridUnmap, state, "urn:tolvane:test", nullptr);
    lilv_state_free(state);
    if (text == nullptr)
        throw std::runtime_error("the plug-in's state could not be written");
    // Copied before lilv_free releases lilv's buffer.
    std::string turtle(text);
    lilv_free(text);
    return turtle;
}

void Lv2TestHost::Instance::restoreState(const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string(host.world, &host.uridMap, turtle.c_str());
    if (state == nullptr)
        throw std::runtime_error("the saved state could not be read");
    // Throws only when the text cannot be parsed. The parsed state is freed once it has been
    // restored.
    lilv_state_restore(state, instance, nullptr, nullptr, 0, host.features.data());
    lilv_state_free(state);
}
