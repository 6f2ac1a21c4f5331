// Hosts that pass buses with other channel counts than the stereo layout
// they agreed to: an input bus with a third channel, an output bus with one.
// The processor reads the channels it has inputs for and the host gets the
// channels it has outputs for, exactly as a stereo host would get them.

#include "hosting/BuiltModule.h"
#include "tests/support/TestSignals.h"
#include "hosting/Vst3Instance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr int32 blockSize = 512;

using Channels = std::vector<std::vector<float>>;

// Three blocks through a new instance whose buses have the given channel
// counts; the inputs are the first ins channels of input.
Channels processWith (int ins, int outs, const Channels& input)
{
    Vst3Instance instance (builtModule());
    ProcessSetup setup { kRealtime, kSample32, blockSize, 48000.0 };
    EXPECT_EQ (instance.processor().setupProcessing (setup), kResultTrue);
    instance.component().activateBus (kAudio, kInput, 0, true);
    instance.component().activateBus (kAudio, kOutput, 0, true);
    EXPECT_EQ (instance.component().setActive (true), kResultOk);
    instance.processor().setProcessing (true);

    Channels in = input, out ((size_t) outs, std::vector<float> (3 * blockSize, 0.0f));
    std::vector<float*> inPointers, outPointers;
    AudioBusBuffers inBus {}, outBus {};
    ProcessData data {};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    inBus.numChannels = ins;
    outBus.numChannels = outs;

    for (int block = 0; block < 3; ++block)
    {
        inPointers.clear();
        outPointers.clear();
        for (int ch = 0; ch < ins; ++ch)
            inPointers.push_back (in[(size_t) ch].data() + block * blockSize);
        for (int ch = 0; ch < outs; ++ch)
            outPointers.push_back (out[(size_t) ch].data() + block * blockSize);
        inBus.channelBuffers32 = inPointers.data();
        outBus.channelBuffers32 = outPointers.data();
        EXPECT_EQ (instance.processor().process (data), kResultTrue);
    }

    instance.processor().setProcessing (false);
    instance.component().setActive (false);
    return out;
}

struct ChannelCounts
{
    int ins, outs;
};

void PrintTo (const ChannelCounts& c, std::ostream* os) { *os << c.ins << " in, " << c.outs << " out"; }

class HostChannelCounts : public ::testing::TestWithParam<ChannelCounts>
{
};
} // namespace

TEST_P (HostChannelCounts, GiveWhatAStereoHostGetsOnTheChannelsBothHave)
{
    const auto counts = GetParam();
    const Channels input { testsignals::noise (3 * blockSize, 1), testsignals::noise (3 * blockSize, 2),
                           testsignals::noise (3 * blockSize, 3) };

    const auto stereo = processWith (2, 2, input);
    const auto other = processWith (counts.ins, counts.outs, input);

    for (int ch = 0; ch < counts.outs; ++ch)
    {
        SCOPED_TRACE (ch);
        ASSERT_EQ (other[(size_t) ch].size(), stereo[(size_t) ch].size());
        EXPECT_EQ (std::memcmp (other[(size_t) ch].data(), stereo[(size_t) ch].data(), other[(size_t) ch].size() * sizeof (float)), 0);
        EXPECT_NE (other[(size_t) ch].back(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3, HostChannelCounts,
                          ::testing::Values (ChannelCounts { 2, 1 }, ChannelCounts { 3, 2 }, ChannelCounts { 3, 1 }),
                          [] (const auto& info) {
                              return std::to_string (info.param.ins) + "in" + std::to_string (info.param.outs) + "out";
                          });
