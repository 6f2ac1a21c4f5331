/*
 * Sends one block of a known signal through a fresh instance and compares what comes back with
 * what went in. The parameter changes travel with the block itself, so the bypass has to take
 * effect within that same block. The run without bypass is the control: it proves that the other
 * settings do alter the signal.
 */
#include "hosting/BuiltModule.h"
#include "hosting/HostParameterChanges.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ProcessLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    Vst3ProcessLoop loop (instance, kRealtime, blockSize, 44100.0);
    EXPECT_TRUE (loop.isReady());

    for (int ch = 0; ch < 2; ++ch)
        std::copy (input[(size_t) ch].begin(), input[(size_t) ch].end(), loop.input (ch));

    EXPECT_EQ (loop.process (&changes), kResultTrue);

    Channels out (2);
    // Copies the samples out, because the process loop is local to this function.
    for (int ch = 0; ch < 2; ++ch)
        out[(size_t) ch].assign (loop.output (ch), loop.output (ch) + blockSize);
    return out;
}

// The channels differ in level, frequency and phase, so swapped or merged channels would show.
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
        // A new instance for each pass keeps the bypass of the first from reaching the second.
        Vst3Instance instance (builtModule());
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
