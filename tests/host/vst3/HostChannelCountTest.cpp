// Hosts that pass buses with other channel counts than the stereo layout
// they agreed to: an input bus with a third channel, an output bus with one.
// The processor reads the channels it has inputs for and the host gets the
// channels it has outputs for, exactly as a stereo host would get them.

#include "hosting/BuiltModule.h"
#include "tests/support/TestSignals.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ProcessLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    Vst3ProcessLoop loop (instance, kRealtime, blockSize, 48000.0, ins, outs);
    EXPECT_TRUE (loop.isReady());

    Channels out ((size_t) outs, std::vector<float> (3 * blockSize, 0.0f));
    for (int block = 0; block < 3; ++block)
    {
        for (int ch = 0; ch < ins; ++ch)
            std::copy_n (input[(size_t) ch].data() + block * blockSize, blockSize, loop.input (ch));
        EXPECT_EQ (loop.process (nullptr), kResultTrue);
        for (int ch = 0; ch < outs; ++ch)
            std::copy_n (loop.output (ch), blockSize, out[(size_t) ch].data() + block * blockSize);
    }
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
