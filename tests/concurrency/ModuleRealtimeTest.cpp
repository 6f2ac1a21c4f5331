// The built VST3 module's audio path as a host's audio thread calls it: the
// whole IAudioProcessor::process() call, the framework's wrapper included,
// with parameter changes, bypass and both processing modes, over a long run.
// It never touches the heap, and it waits for no lock except the framework's
// listener-list locks that deliver a parameter change to its listeners (one
// for the parameter's list, one for the value-tree state's): blocks that
// carry no change take no lock at all.
#include "RealtimeWatch.h"

#include "hosting/BuiltModule.h"
#include "hosting/HostParameterChanges.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ProcessLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr ParamID shapeId = 109399969, rateId = 3493088, depthId = 95472323, dryWetId = 824404411,
                  volumeId = 1336600346, bypassId = 0x62797073;
constexpr int32 blockSize = 512;
constexpr int blocksPerMode = 4000;

// What the host sends at the start of each block, cycling: nothing, then
// automation of every parameter, then bypass on and off.
std::array<HostParameterChanges, 4> changeCycle()
{
    std::array<HostParameterChanges, 4> cycle;
    cycle[1].add (rateId, 0.3);
    cycle[1].add (depthId, 0.8);
    cycle[1].add (dryWetId, 0.6);
    cycle[1].add (volumeId, 0.4);
    cycle[1].add (shapeId, 1.0);
    cycle[2].add (bypassId, 1.0);
    cycle[2].add (rateId, 0.2);
    cycle[3].add (bypassId, 0.0);
    cycle[3].add (depthId, 0.5);
    cycle[3].add (shapeId, 0.0);
    return cycle;
}
} // namespace

TEST (ModuleRealtime, ProcessTouchesNoHeapAndTakesNoLock)
{
    Vst3Instance instance (builtModule());
    auto cycle = changeCycle();

    for (const auto mode : { kRealtime, kOffline })
    {
        SCOPED_TRACE (mode == kRealtime ? "realtime" : "offline");
        Vst3ProcessLoop loop (instance, mode, blockSize, 48000.0);
        ASSERT_TRUE (loop.isReady());

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                loop.input (ch)[i] = 0.5f * std::sin (0.01f * (float) (i + 97 * ch));

        RealtimeWatch::reset();
        bool allProcessed = true;
        long locksInBlocksWithoutChanges = 0;

        for (int block = 0; block < blocksPerMode; ++block)
        {
            auto& changes = cycle[(size_t) block % cycle.size()];
            const auto before = RealtimeWatch::counts();
            {
                RealtimeWatch::Scope section;
                allProcessed = (loop.process (&changes) == kResultTrue) && allProcessed;
            }
            if (changes.getParameterCount() == 0)
                locksInBlocksWithoutChanges += RealtimeWatch::counts().locks - before.locks;
        }

        // A stop and a start as hosts announce them, from their audio thread:
        // the stop silences the rings in place.
        const auto beforeStop = RealtimeWatch::counts();
        {
            RealtimeWatch::Scope section;
            instance.processor().setProcessing (false);
            instance.processor().setProcessing (true);
        }
        EXPECT_EQ (RealtimeWatch::counts().heapCalls, beforeStop.heapCalls) << "setProcessing touched the heap";
        const auto counts = RealtimeWatch::counts();
        EXPECT_TRUE (allProcessed);
        EXPECT_EQ (counts.heapCalls, 0);
        // Under a sanitizer the lock counts stay 0: nothing watches them there.
        if (RealtimeWatch::watchesLocks())
        {
            EXPECT_EQ (counts.locks, beforeStop.locks) << "setProcessing waited for a lock";
            EXPECT_EQ (locksInBlocksWithoutChanges, 0);
        }
        std::printf ("process() x %d: heap calls %ld, blocking locks %ld (%ld in blocks without changes), try-locks %ld\n",
                     blocksPerMode, counts.heapCalls, counts.locks, locksInBlocksWithoutChanges, counts.tryLocks);
    }
}
