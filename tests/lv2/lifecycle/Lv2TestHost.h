#pragma once

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The least an LV2 host does to create, play and destroy one plug-in: the features it must offer, every port
// connected, a float held for each control port (the parameters are the input control ports that carry no
// lv2:designation), and the plug-in's state saved and restored.
class Lv2TestHost
{
  public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr uint32_t kBlockSize = 256;

    struct Parameter
    {
        std::string symbol;
        std::string name;
        uint32_t port;
        float minimum;
        float maximum;
        float fallback;
    };

    class Instance
    {
      public:
        explicit Instance(Lv2TestHost& host);
        ~Instance();
        Instance(const Instance&) = delete;
        Instance& operator=(const Instance&) = delete;

        // Runs the blocks on an audio thread of their own and returns once that thread has ended. Before each
        // block one parameter's port moves, chosen and valued by the block's number.
        void play(int blocks);

        // Runs the blocks on the calling thread with the ports as they are.
        void run(int blocks = 1);

        // The value the host holds for a control port, which the plug-in reads at its next block.
        float port(uint32_t index) const { return controls.at(index); }
        void setPort(uint32_t index, float value) { controls.at(index) = value; }

        // The plug-in's own handle, as instance-access gives it to a UI.
        LV2_Handle handle() const;

        // The plug-in's state as a host saves it in a session (Turtle text), and restored from such a text.
        std::string saveState();
        void restoreState(const std::string& turtle);

      private:
        void runBlock();
        void moveParameterPort(int block);

        Lv2TestHost& host;
        LilvInstance* instance = nullptr;
        std::vector<std::vector<float>> audioOutputs;
        std::vector<float> controls;
        std::vector<uint8_t> atomInput;
        std::vector<uint8_t> atomOutput;
        int playedBlocks = 0;
    };

    // Loads the bundle; throws std::runtime_error when the plug-in is not in it or has no parameter ports.
    Lv2TestHost(const std::string& bundlePath, const std::string& pluginUri);
    ~Lv2TestHost();
    Lv2TestHost(const Lv2TestHost&) = delete;
    Lv2TestHost& operator=(const Lv2TestHost&) = delete;

    const std::vector<Parameter>& getParameters() const { return parameters; }
    // Throws std::out_of_range for a symbol that names no parameter port.
    const Parameter& parameter(const std::string& symbol) const;

    LilvWorld* getWorld() const { return world; }
    const LilvPlugin* getPlugin() const { return plugin; }
    LV2_URID_Map* getUridMap() { return &uridMap; }

  private:
    LV2_URID map(const std::string& uri);
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    void readParameters();

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::mutex uridLock;
    std::map<std::string, LV2_URID> urids;
    std::vector<const std::string*> uris; // URID - 1 to its URI, held by urids
    LV2_URID_Map uridMap{this, mapUri};
    LV2_URID_Unmap uridUnmap{this, unmapUri};
    int32_t maxBlockLength = static_cast<int32_t>(kBlockSize);
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{LV2_URID__map, &uridMap};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, nullptr};
    LV2_Feature boundedBlockFeature{"http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", nullptr};
    std::vector<const LV2_Feature*> features;
    std::vector<Parameter> parameters;
    LV2_URID atomSequence = 0;
};
