#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The least an LV2 host does to create, play and destroy one plug-in: the features it must offer, every port
// connected, parameters set with patch:Set messages as the plug-in's atom input receives them, the values the
// plug-in reports with patch:Set on its atom output, and its state saved and restored.
class Lv2TestHost
{
  public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr uint32_t kBlockSize = 256;

    struct Parameter
    {
        std::string uri;
        LV2_URID urid;
        float minimum;
        float maximum;
        float fallback;
    };

    // A message to the plug-in: patch:Set of a parameter, or patch:Get of one (or, with no URI, of all).
    struct Message
    {
        enum class Kind
        {
            set,
            get
        };
        Kind kind;
        std::string parameterUri;
        float value = 0.0f;
    };

    // The values the plug-in reported, by parameter URI.
    using Report = std::map<std::string, float>;

    class Instance
    {
      public:
        explicit Instance(Lv2TestHost& host);
        ~Instance();
        Instance(const Instance&) = delete;
        Instance& operator=(const Instance&) = delete;

        // Runs the blocks on an audio thread of their own and returns once that thread has ended. Each block
        // moves one parameter, chosen and valued by the block's number.
        void play(int blocks);

        // One block on the calling thread with the messages on the atom input.
        Report exchange(const std::vector<Message>& messages);

        // The plug-in's state as a host saves it in a session (Turtle text), and restored from such a text.
        std::string saveState();
        void restoreState(const std::string& turtle);

      private:
        void runBlock(int block);
        void writeParameterChange(int block);
        void writeMessages(const std::vector<Message>& messages);
        Report readReport();

        Lv2TestHost& host;
        LV2_Atom_Forge forge{};
        LilvInstance* instance = nullptr;
        std::vector<std::vector<float>> audioOutputs;
        std::vector<float> controls;
        std::vector<uint8_t> atomInput;
        std::vector<uint8_t> atomOutput;
        int playedBlocks = 0;
    };

    // Loads the bundle; throws std::runtime_error when the plug-in is not in it.
    Lv2TestHost(const std::string& bundlePath, const std::string& pluginUri);
    ~Lv2TestHost();
    Lv2TestHost(const Lv2TestHost&) = delete;
    Lv2TestHost& operator=(const Lv2TestHost&) = delete;

    const std::vector<Parameter>& getParameters() const { return parameters; }

  private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    LV2_URID map(const std::string& uri);
    std::string unmap(LV2_URID urid);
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
    LV2_URID patchSet = 0;
    LV2_URID patchGet = 0;
    LV2_URID patchProperty = 0;
    LV2_URID patchValue = 0;
};
