// A host that breaks the VST3 threading rules: process() running on one
// thread while another re-activates the component, changes its sample rate
// (44.1 <-> 192 kHz, so the rings must grow and shrink), rearranges its buses
// and loads a state. Nothing may crash, no sanitizer may report, and every
// block the host gets back is either processed audio or silence, never what
// was left in its buffers or garbage from a half-built instance.

#include "hosting/BuiltModule.h"
#include "hosting/HostParameterChanges.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ParameterIds.h"
#include "hosting/Vst3ProcessLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using vst3ids::depthId;
using vst3ids::rateId;
constexpr int32 blockSize = 256;
constexpr int cycles = 20000;
} // namespace

TEST (ReactivationRace, ProcessWhileAnotherThreadReactivatesNeverCrashes)
{
    Vst3Instance instance (builtModule());
    const Bytes state = instance.saveState();
    Vst3ProcessLoop loop (instance, kRealtime, blockSize, 44100.0);
    ASSERT_TRUE (loop.isReady());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            loop.input (ch)[i] = 0.5f * std::sin (0.01f * (float) (i + 31 * ch));

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, badBlocks { 0 };

    std::thread audio ([&] {
        // The deepest, slowest sweep reads furthest back into the rings.
        HostParameterChanges deep;
        deep.add (depthId, 1.0);
        deep.add (rateId, 0.0);
        bool first = true;

        while (! stop.load())
        {
            loop.process (first ? &deep : nullptr);
            first = false;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! (std::abs (loop.output (ch)[i]) <= 2.0f))
                    {
                        badBlocks.fetch_add (1);
                        ch = 2;
                        break;
                    }
            blocks.fetch_add (1);
        }
    });

    while (blocks.load() == 0)
        std::this_thread::yield();

    SpeakerArrangement stereo = SpeakerArr::kStereo;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        instance.component().setActive (false);
        ProcessSetup setup { kRealtime, kSample32, blockSize, cycle % 2 == 0 ? 192000.0 : 44100.0 };
        instance.processor().setupProcessing (setup);
        if (cycle % 16 == 0)
            instance.processor().setBusArrangements (&stereo, 1, &stereo, 1);
        if (cycle % 256 == 0)
            instance.loadState (state);
        instance.component().setActive (true);
    }

    stop.store (true);
    audio.join();

    std::printf ("%d re-activations against %ld blocks, %ld of them bad\n", cycles, blocks.load(), badBlocks.load());
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (badBlocks.load(), 0);

    // Once the other thread is done, blocks are processed again: without a
    // sweep, once the depth has ramped down, the input comes back as it is.
    for (int i = 0; i < blockSize; ++i)
        loop.input (0)[i] = 0.25f;
    HostParameterChanges none;
    none.add (depthId, 0.0);
    loop.process (&none);
    for (int block = 0; block < 40; ++block)
        loop.process (nullptr);
    EXPECT_EQ (loop.output (0)[blockSize - 1], 0.25f);
}
