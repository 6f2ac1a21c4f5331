#include "HostParameterChanges.h"
#include "Vst3Instance.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr ParamID volumeId = 1336600346, depthId = 95472323, bypassId = 0x62797073;
constexpr int32 blockSize = 256;

using Channels = std::vector<std::vector<float>>;

// Runs one block through the component as a host does, with the given
// parameter changes at its start, and returns the output.
Channels processOneBlock (const Vst3Instance& instance, const Channels& input, HostParameterChanges& changes)
{
    auto& processor = instance.processor();
    ProcessSetup setup { kRealtime, kSample32, blockSize, 44100.0 };
    EXPECT_EQ (processor.setupProcessing (setup), kResultTrue);
    instance.component().activateBus (kAudio, kInput, 0, true);
    instance.component().activateBus (kAudio, kOutput, 0, true);
    EXPECT_EQ (instance.component().setActive (true), kResultTrue);
    processor.setProcessing (true);

    Channels in = input;
    Channels out (2, std::vector<float> (blockSize, 0.0f));
    float* inPointers[] = { in[0].data(), in[1].data() };
    float* outPointers[] = { out[0].data(), out[1].data() };

    AudioBusBuffers inBus;
    inBus.numChannels = 2;
    inBus.channelBuffers32 = inPointers;
    AudioBusBuffers outBus;
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outPointers;

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;

    EXPECT_EQ (processor.process (data), kResultTrue);

    processor.setProcessing (false);
    instance.component().setActive (false);
    return out;
}

Channels testSignal()
{
    Channels signal (2, std::vector<float> (blockSize));

    for (int i = 0; i < blockSize; ++i)
    {
        signal[0][(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
        signal[1][(size_t) i] = 0.25f * std::cos (0.03f * (float) i);
    }

    return signal;
}
} // namespace

TEST (Processing, BypassedBlocksLeaveTheInputUnchanged)
{
    const auto input = testSignal();

    for (double bypass : { 1.0, 0.0 })
    {
        SCOPED_TRACE (bypass);
        Vst3Instance instance;
        // Full volume and depth, so that a block that is not bypassed shows.
        HostParameterChanges changes;
        changes.add (bypassId, bypass);
        changes.add (volumeId, 1.0);
        changes.add (depthId, 1.0);

        const auto output = processOneBlock (instance, input, changes);

        if (bypass > 0.0)
            EXPECT_EQ (output, input);
        else
            EXPECT_NE (output, input);
    }
}
