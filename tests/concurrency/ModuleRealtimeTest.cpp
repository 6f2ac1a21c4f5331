// The built VST3 module's audio path as a host's audio thread calls it: the
// whole IAudioProcessor::process() call, the framework's wrapper included,
// with parameter changes, bypass and both processing modes, over a long run.
// It never touches the heap, and it waits for no lock except the framework's
// listener-list locks that deliver a parameter change to its listeners (one
// for the parameter's list, one for the value-tree state's): blocks that
// carry no change take no lock at all. Measured: a block takes two for each
// parameter whose value it moves, one when it moves bypass (whose listeners
// are on the parameter's list alone), none for a change to the value a
// parameter already has. That is the bound, met exactly by every block here.
#include "hosting/RealtimeWatch.h"

#include "hosting/BuiltModule.h"
#include "hosting/HostParameterChanges.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ParameterIds.h"
#include "hosting/Vst3ProcessLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>
#include <cmath>
#include <map>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using namespace vst3ids;
constexpr int32 blockSize = 512;
constexpr int blocksPerMode = 4000;

// The locks a block may take, by the values it moves; current follows them.
long lockBound (HostParameterChanges& changes, std::map<ParamID, ParamValue>& current)
{
    long bound = 0;
    for (int32 i = 0; i < changes.getParameterCount(); ++i)
    {
        auto* queue = changes.getParameterData (i);
        int32 offset = 0;
        ParamValue value = 0;
        queue->getPoint (0, offset, value);
        const auto id = queue->getParameterId();
        if (current[id] != value)
            bound += id == bypassId ? 1 : 2;
        current[id] = value;
    }
    return bound;
}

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
    std::map<ParamID, ParamValue> current;
    for (const auto id : { shapeId, rateId, depthId, dryWetId, volumeId, bypassId })
        current[id] = instance.normalised (id);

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
        long blocksOverTheBound = 0;
        std::string firstOverTheBound;

        for (int block = 0; block < blocksPerMode; ++block)
        {
            auto& changes = cycle[(size_t) block % cycle.size()];
            const auto before = RealtimeWatch::counts();
            {
                RealtimeWatch::Scope section;
                allProcessed = (loop.process (&changes) == kResultTrue) && allProcessed;
            }
            const auto locks = RealtimeWatch::counts().locks - before.locks;
            const auto bound = lockBound (changes, current);
            if (changes.getParameterCount() == 0)
                locksInBlocksWithoutChanges += locks;
            if (locks > bound && blocksOverTheBound++ == 0)
                firstOverTheBound = "block " + std::to_string (block) + ": " + std::to_string (locks) + " locks where "
                                    + std::to_string (bound) + " may be";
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
            EXPECT_EQ (blocksOverTheBound, 0) << "blocks over the bound, the first " << firstOverTheBound;
        }
        std::printf ("process() x %d: heap calls %ld, blocking locks %ld (%ld in blocks without changes, %ld blocks "
                     "over the bound), try-locks %ld\n",
                     blocksPerMode, counts.heapCalls, counts.locks, locksInBlocksWithoutChanges, blocksOverTheBound,
                     counts.tryLocks);
    }
}

// The resets hosts make from their audio thread: a stop and a start, a
// re-activation with the setup unchanged, and Ardour's flush on every locate
// (both at once), at the lowest and highest common rates, with audio through
// the rings in between. None touches the heap or waits for a lock, the first
// after activation included.
TEST (ModuleRealtime, ResetsFromTheAudioThreadTouchNoHeapAndTakeNoLock)
{
    struct Sequence
    {
        const char* name;
        std::vector<std::pair<bool, bool>> calls; // (setActive or setProcessing, state)
    };
    const Sequence sequences[] = {
        { "setProcessing pair", { { false, false }, { false, true } } },
        { "setActive pair", { { true, false }, { true, true } } },
        { "Ardour's flush", { { false, false }, { true, false }, { true, true }, { false, true } } },
    };

    for (const double rate : { 44100.0, 192000.0 })
    {
        Vst3Instance instance (builtModule());
        Vst3ProcessLoop loop (instance, kRealtime, 64, rate);
        ASSERT_TRUE (loop.isReady());
        HostParameterChanges deep;
        deep.add (depthId, 1.0);
        deep.add (rateId, 0.0);
        loop.process (&deep);

        for (const auto& sequence : sequences)
        {
            SCOPED_TRACE (std::string (sequence.name) + " at " + std::to_string ((int) rate));
            for (int round = 0; round < 20; ++round)
            {
                for (int block = 0; block < 50; ++block)
                    loop.process (nullptr);

                RealtimeWatch::reset();
                {
                    RealtimeWatch::Scope section;
                    for (const auto& [activation, state] : sequence.calls)
                    {
                        if (activation)
                            EXPECT_EQ (instance.component().setActive (state), kResultOk);
                        else
                            EXPECT_EQ (instance.processor().setProcessing (state), kResultTrue);
                    }
                    loop.process (nullptr);
                }
                const auto counts = RealtimeWatch::counts();
                ASSERT_EQ (counts.heapCalls, 0) << "round " << round;
                if (RealtimeWatch::watchesLocks())
                    ASSERT_EQ (counts.locks, 0) << "round " << round;
            }
        }
    }
}
