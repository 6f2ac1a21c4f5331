/*
 * Drives one plug-in instance the way a host would, so tests can vary what the host offers, how
 * buffers are shared and which ports are connected. Construction builds the feature list,
 * instantiates and activates; process then reconnects the ports before each run, because the
 * buffer addresses move with the offset. Control values live in one map that setControl, the state
 * callbacks and the connected ports all share, so a value set or restored takes effect at the next
 * run. Apart from construction and destruction, calls that reach the instance need it to be
 * non-null.
 */
#include "Lv2Instance.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <algorithm>

namespace
{
const char* const audioInputs[] = { "audio_in_1", "audio_in_2" };
const char* const audioOutputs[] = { "audio_out_1", "audio_out_2" };
constexpr std::size_t atomBufferWords = 16384;

// The caller picks type and size because input and output ports need different headers: an empty
// sequence for the plug-in to read, or a chunk whose size tells it how much room it may fill.
void clearSequence (std::vector<uint64_t>& buffer, uint32_t type, uint32_t capacity)
{
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (buffer.data());
    sequence->atom.type = type;
    sequence->atom.size = capacity;
    sequence->body.unit = 0;
    sequence->body.pad = 0;
}
} // namespace

Lv2Instance::Lv2Instance (Lv2World& worldIn, const Lv2HostOffer& offer, double sampleRate)
    : world (worldIn),
      maxBlock (offer.maxBlockLength),
      sampleRateValue ((float) sampleRate),
      atomIn (atomBufferWords),
      atomOut (atomBufferWords)
{
    auto* map = world.map();
    mapFeature = { LV2_URID__map, map };
    unmapFeature = { LV2_URID__unmap, world.unmap() };
    features = { &mapFeature, &unmapFeature };

    // The options hold pointers to maxBlock and sampleRateValue, which are members so that they
    // outlive this constructor. The all-zero entry ends the array.
    if (offer.maxBlockLength > 0)
    {
        const auto intType = map->map (map->handle, LV2_ATOM__Int);
        const auto floatType = map->map (map->handle, LV2_ATOM__Float);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, map->map (map->handle, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, map->map (map->handle, LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRateValue },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        features.push_back (&optionsFeature);
    }

    if (offer.boundedBlockLength)
    {
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        features.push_back (&boundedFeature);
    }

    features.push_back (nullptr);

    // Without a URID map the whole list is withheld, so block length options and the bounded
    // promise go with it. A missing plug-in or a refused instantiation leaves the instance null.
    if (world.plugin() != nullptr)
        instance = lilv_plugin_instantiate (world.plugin(), sampleRate, offer.uridMap ? features.data() : nullptr);

    if (instance != nullptr)
        lilv_instance_activate (instance);
}

Lv2Instance::~Lv2Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Lv2Instance::reactivate()
{
    lilv_instance_deactivate (instance);
    lilv_instance_activate (instance);
}

void Lv2Instance::setControl (const std::string& symbol, float value)
{
    controls[symbol] = value;
}

// Only later connections are skipped; a port that an earlier run connected keeps its pointer, so
// name it before the first process.
void Lv2Instance::leaveUnconnected (const std::string& symbol)
{
    unconnected.insert (symbol);
}

void Lv2Instance::connectRun (Channels& in, Channels& out, std::size_t offset, Buffers buffers)
{
    const auto connect = [this] (const std::string& symbol, void* data) {
        if (unconnected.count (symbol) != 0)
            return;

        if (const auto* port = world.portBySymbol (symbol))
            lilv_instance_connect_port (instance, lilv_port_get_index (world.plugin(), port), data);
    };

    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        auto* input = in[channel].data();
        // When crossed, the second input reads the first output's buffer, while the first input
        // keeps its own.
        if (buffers == Buffers::inPlace || (buffers == Buffers::crossed && channel == 1))
            input = out[1 - channel].data();
        if (buffers == Buffers::inPlace)
            input = out[channel].data();

        connect (audioInputs[channel], input + offset);
        connect (audioOutputs[channel], out[channel].data() + offset);
    }

    auto* map = world.map();
    const auto capacity = (uint32_t) (atomBufferWords * sizeof (uint64_t) - sizeof (LV2_Atom));
    // A size of just the sequence body means no events. Both headers are rewritten before each
    // run, since the plug-in may have overwritten the output's.
    clearSequence (atomIn, map->map (map->handle, LV2_ATOM__Sequence), (uint32_t) sizeof (LV2_Atom_Sequence_Body));
    clearSequence (atomOut, map->map (map->handle, LV2_ATOM__Chunk), capacity);
    connect ("in", atomIn.data());
    connect ("out", atomOut.data());

    // Map entries keep their addresses as others are added, so the connected pointers stay good. A
    // control without an entry is not connected here.
    for (auto& control : controls)
        connect (control.first, &control.second);
}

// Needs two channels of equal length and a positive runLength. The last run takes what is left:
// 48000 frames at 20000 give runs of 20000, 20000 and 8000.
Channels Lv2Instance::process (const Channels& input, int runLength, Buffers buffers)
{
    Channels in = input;
    Channels out (in.size(), std::vector<float> (in[0].size(), 0.0f));
    const auto total = in[0].size();

    // Inputs that share an output's buffer find their audio there.
    if (buffers == Buffers::inPlace)
        out = input;
    if (buffers == Buffers::crossed)
        out[0] = input[1];

    for (std::size_t offset = 0; offset < total; offset += (std::size_t) runLength)
    {
        connectRun (in, out, offset, buffers);
        lilv_instance_run (instance, (uint32_t) std::min ((std::size_t) runLength, total - offset));
    }

    return out;
}

const void* Lv2Instance::portValue (const char* symbol, void* selfPointer, uint32_t* size, uint32_t* type)
{
    auto& self = *static_cast<Lv2Instance*> (selfPointer);
    const auto found = self.controls.find (symbol);

    // Returning null leaves the port's value out of the saved state.
    if (! self.collectPortValues || found == self.controls.end())
        return nullptr;

    auto* map = self.world.map();
    *size = sizeof (float);
    *type = map->map (map->handle, LV2_ATOM__Float);
    return &found->second;
}

void Lv2Instance::setPortValue (const char* symbol, void* selfPointer, const void* value, uint32_t size, uint32_t)
{
    auto& self = *static_cast<Lv2Instance*> (selfPointer);

    // The type is ignored; a value of another size is dropped and the control keeps what it had.
    if (size == sizeof (float))
        self.controls[symbol] = *static_cast<const float*> (value);
}

LilvState* Lv2Instance::saveState (bool withPortValues)
{
    collectPortValues = withPortValues;
    auto* state = lilv_state_new_from_instance (world.plugin(), instance, world.map(), nullptr, nullptr, nullptr, nullptr,
                                                &Lv2Instance::portValue, this, 0, nullptr);
    collectPortValues = true;
    return state;
}

void Lv2Instance::restoreState (const LilvState* state)
{
    lilv_state_restore (state, instance, &Lv2Instance::setPortValue, this, 0, nullptr);
}
