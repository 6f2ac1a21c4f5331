#pragma once

#include "Lv2World.h"

#include <lilv/lilv.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

using Channels = std::vector<std::vector<float>>;

// What the host offers at instantiation. A default offer is that of the
// plainest hosts: a URID map, no options, no promise about block lengths.
struct Lv2HostOffer
{
    int maxBlockLength = 0; // 0: no options feature at all
    bool boundedBlockLength = false;
    bool uridMap = true; // false: no features at all
};

// One instance of the plug-in, driven as a host drives it: ports are
// connected to host buffers before each run, control ports hold values the
// host writes, and ports named unconnected are never connected at all.
class Lv2Instance
{
public:
    Lv2Instance (Lv2World& world, const Lv2HostOffer& offer, double sampleRate = 48000.0);
    ~Lv2Instance();

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    // False when the plug-in refused to instantiate.
    bool valid() const noexcept { return instance != nullptr; }

    // What an instance-access feature hands a UI.
    LV2_Handle handle() const noexcept { return lilv_instance_get_handle (instance); }

    // Writes the value to the control port with this symbol (connecting it).
    void setControl (const std::string& symbol, float value);

    // The port with this symbol is left unconnected from now on.
    void leaveUnconnected (const std::string& symbol);

    // How the host lays out the audio ports' buffers: one for each port, or
    // each input sharing its output's buffer (processing in place), or the
    // second input sharing the first output's buffer.
    enum class Buffers
    {
        separate,
        inPlace,
        crossed
    };

    // Runs the input through in runs of at most runLength frames; outputs of
    // unconnected output ports read as zero.
    Channels process (const Channels& input, int runLength, Buffers buffers = Buffers::separate);

    // Deactivates and activates the instance again, as hosts do on a locate.
    void reactivate();

    // The plug-in's state as a host saves it, with the control ports' values
    // or (as saved by a host that knew only the state interface) without them.
    LilvState* saveState (bool withPortValues);
    void restoreState (const LilvState* state);

private:
    void connectRun (Channels& in, Channels& out, std::size_t offset, Buffers buffers);
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    Lv2World& world;
    LilvInstance* instance = nullptr;
    std::vector<LV2_Options_Option> options;
    int32_t maxBlock = 0;
    float sampleRateValue = 0.0f;
    LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedFeature;
    std::vector<const LV2_Feature*> features;

    std::set<std::string> unconnected;
    std::map<std::string, float> controls;
    std::vector<uint64_t> atomIn, atomOut;
    bool collectPortValues = true;
};
