#include "Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>

#include <stdexcept>
#include <thread>

namespace
{
constexpr size_t kAtomCapacity = 1 << 16;

struct OwnedNode
{
    LilvNode* node;
    explicit OwnedNode(LilvNode* n) : node(n) {}
    ~OwnedNode() { lilv_node_free(node); }
    OwnedNode(const OwnedNode&) = delete;
    OwnedNode& operator=(const OwnedNode&) = delete;
};

float numberOr(LilvNodes* values, float fallback)
{
    float number = fallback;
    if (values != nullptr && lilv_nodes_size(values) > 0)
        number = lilv_node_as_float(lilv_nodes_get_first(values));
    lilv_nodes_free(values);
    return number;
}
} // namespace

Lv2TestHost::Lv2TestHost(const std::string& bundlePath, const std::string& pluginUri)
    : world(lilv_world_new())
{
    const std::string bundle = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
    const OwnedNode bundleUri(lilv_new_file_uri(world, nullptr, bundle.c_str()));
    lilv_world_load_bundle(world, bundleUri.node);
    const OwnedNode uri(lilv_new_uri(world, pluginUri.c_str()));
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri.node);
    if (plugin == nullptr)
        throw std::runtime_error("no plug-in " + pluginUri + " in " + bundlePath);

    patchSet = map(LV2_PATCH__Set);
    patchGet = map(LV2_PATCH__Get);
    patchProperty = map(LV2_PATCH__property);
    patchValue = map(LV2_PATCH__value);
    readParameters();

    options = {{LV2_OPTIONS_INSTANCE, 0, map("http://lv2plug.in/ns/ext/buf-size#maxBlockLength"),
                sizeof(maxBlockLength), map(LV2_ATOM__Int), &maxBlockLength},
               {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    optionsFeature.data = options.data();
    features = {&mapFeature, &optionsFeature, &boundedBlockFeature, nullptr};
}

Lv2TestHost::~Lv2TestHost()
{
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
    return urid >= 1 && urid <= host.uris.size() ? host.uris[urid - 1]->c_str() : nullptr;
}

LV2_URID Lv2TestHost::map(const std::string& uri)
{
    const std::lock_guard<std::mutex> lock(uridLock);
    const auto next = static_cast<LV2_URID>(urids.size() + 1);
    const auto [entry, added] = urids.emplace(uri, next);
    if (added)
        uris.push_back(&entry->first);
    return entry->second;
}

std::string Lv2TestHost::unmap(LV2_URID urid)
{
    const std::lock_guard<std::mutex> lock(uridLock);
    for (const auto& [uri, mapped] : urids)
        if (mapped == urid)
            return uri;
    return {};
}

void Lv2TestHost::readParameters()
{
    const OwnedNode writable(lilv_new_uri(world, LV2_PATCH__writable));
    const OwnedNode minimum(lilv_new_uri(world, LV2_CORE__minimum));
    const OwnedNode maximum(lilv_new_uri(world, LV2_CORE__maximum));
    const OwnedNode fallback(lilv_new_uri(world, LV2_CORE__default));
    LilvNodes* writables = lilv_plugin_get_value(plugin, writable.node);
    LILV_FOREACH(nodes, it, writables)
    {
        const LilvNode* parameter = lilv_nodes_get(writables, it);
        const float lowest = numberOr(lilv_world_find_nodes(world, parameter, minimum.node, nullptr), 0.0f);
        parameters.push_back(
            {lilv_node_as_uri(parameter), map(lilv_node_as_uri(parameter)), lowest,
             numberOr(lilv_world_find_nodes(world, parameter, maximum.node, nullptr), 1.0f),
             numberOr(lilv_world_find_nodes(world, parameter, fallback.node, nullptr), lowest)});
    }
    lilv_nodes_free(writables);
    if (parameters.empty())
        throw std::runtime_error("the plug-in has no writable parameters");
}

Lv2TestHost::Instance::Instance(Lv2TestHost& owner)
    : host(owner), atomInput(kAtomCapacity), atomOutput(kAtomCapacity)
{
    lv2_atom_forge_init(&forge, &host.uridMap);
    instance = lilv_plugin_instantiate(host.plugin, kSampleRate, host.features.data());
    if (instance == nullptr)
        throw std::runtime_error("the plug-in could not be instantiated");

    const OwnedNode audioPort(lilv_new_uri(host.world, LV2_CORE__AudioPort));
    const OwnedNode controlPort(lilv_new_uri(host.world, LV2_CORE__ControlPort));
    const OwnedNode inputPort(lilv_new_uri(host.world, LV2_CORE__InputPort));
    const OwnedNode atomPort(lilv_new_uri(host.world, LV2_ATOM__AtomPort));
    const uint32_t portCount = lilv_plugin_get_num_ports(host.plugin);
    controls.resize(portCount, 0.0f);
    for (uint32_t index = 0; index < portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(host.plugin, index);
        const bool isInput = lilv_port_is_a(host.plugin, port, inputPort.node);
        if (lilv_port_is_a(host.plugin, port, audioPort.node))
        {
            audioOutputs.emplace_back(kBlockSize, 0.0f);
            lilv_instance_connect_port(instance, index, audioOutputs.back().data());
        }
        else if (lilv_port_is_a(host.plugin, port, atomPort.node))
        {
            lilv_instance_connect_port(instance, index, isInput ? atomInput.data() : atomOutput.data());
        }
        else if (lilv_port_is_a(host.plugin, port, controlPort.node))
        {
            LilvNode* fallback = nullptr;
            lilv_port_get_range(host.plugin, port, &fallback, nullptr, nullptr);
            controls[index] = fallback != nullptr ? lilv_node_as_float(fallback) : 0.0f;
            lilv_node_free(fallback);
            lilv_instance_connect_port(instance, index, &controls[index]);
        }
    }
    lilv_instance_activate(instance);
}

Lv2TestHost::Instance::~Instance()
{
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

void Lv2TestHost::Instance::play(int blocks)
{
    std::thread audio(
        [this, blocks]
        {
            for (int block = 0; block < blocks; ++block)
                runBlock(playedBlocks + block);
        });
    audio.join();
    playedBlocks += blocks;
}

void Lv2TestHost::Instance::runBlock(int block)
{
    writeParameterChange(block);
    auto* output = reinterpret_cast<LV2_Atom_Sequence*>(atomOutput.data());
    output->atom.type = 0;
    output->atom.size = static_cast<uint32_t>(kAtomCapacity - sizeof(LV2_Atom));
    lilv_instance_run(instance, kBlockSize);
}

void Lv2TestHost::Instance::writeParameterChange(int block)
{
    const auto& parameter = host.parameters[static_cast<size_t>(block) % host.parameters.size()];
    const float fraction = static_cast<float>((block * 7) % 10) / 9.0f;

    lv2_atom_forge_set_buffer(&forge, atomInput.data(), atomInput.size());
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    lv2_atom_forge_frame_time(&forge, 0);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge, &object, 0, host.patchSet);
    lv2_atom_forge_key(&forge, host.patchProperty);
    lv2_atom_forge_urid(&forge, parameter.urid);
    lv2_atom_forge_key(&forge, host.patchValue);
    lv2_atom_forge_float(&forge, parameter.minimum + (parameter.maximum - parameter.minimum) * fraction);
    lv2_atom_forge_pop(&forge, &object);
    lv2_atom_forge_pop(&forge, &sequence);
}

Lv2TestHost::Report Lv2TestHost::Instance::exchange(const std::vector<Message>& messages)
{
    writeMessages(messages);
    auto* output = reinterpret_cast<LV2_Atom_Sequence*>(atomOutput.data());
    output->atom.type = 0;
    output->atom.size = static_cast<uint32_t>(kAtomCapacity - sizeof(LV2_Atom));
    lilv_instance_run(instance, kBlockSize);
    return readReport();
}

void Lv2TestHost::Instance::writeMessages(const std::vector<Message>& messages)
{
    lv2_atom_forge_set_buffer(&forge, atomInput.data(), atomInput.size());
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    for (const auto& message : messages)
    {
        lv2_atom_forge_frame_time(&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0,
                              message.kind == Message::Kind::set ? host.patchSet : host.patchGet);
        if (!message.parameterUri.empty())
        {
            lv2_atom_forge_key(&forge, host.patchProperty);
            lv2_atom_forge_urid(&forge, host.map(message.parameterUri));
        }
        if (message.kind == Message::Kind::set)
        {
            lv2_atom_forge_key(&forge, host.patchValue);
            lv2_atom_forge_float(&forge, message.value);
        }
        lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

Lv2TestHost::Report Lv2TestHost::Instance::readReport()
{
    const LV2_URID object = host.map(LV2_ATOM__Object);
    const LV2_URID urid = host.map(LV2_ATOM__URID);
    const LV2_URID number = host.map(LV2_ATOM__Float);
    Report report;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(atomOutput.data());
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
    {
        if (event->body.type != object)
            continue;
        const auto* message = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(message, host.patchProperty, &property, host.patchValue, &value, 0);
        if (message->body.otype == host.patchSet && property != nullptr && property->type == urid &&
            value != nullptr && value->type == number)
            report[host.unmap(reinterpret_cast<const LV2_Atom_URID*>(property)->body)] =
                reinterpret_cast<const LV2_Atom_Float*>(value)->body;
    }
    return report;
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
    std::string turtle(text);
    lilv_free(text);
    return turtle;
}

void Lv2TestHost::Instance::restoreState(const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string(host.world, &host.uridMap, turtle.c_str());
    if (state == nullptr)
        throw std::runtime_error("the saved state could not be read");
    lilv_state_restore(state, instance, nullptr, nullptr, 0, host.features.data());
    lilv_state_free(state);
}
