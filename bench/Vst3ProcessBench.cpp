// Cost of the built VST3 module's process() as a host calls it, next to
// processBlock's own in VeltranoBench, so the wrapper's share shows: the
// buffer mapping, the parameter changes' delivery and the copies in and out.
//
//   VeltranoHostBench

#include "hosting/BuiltModule.h"
#include "hosting/HostParameterChanges.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ParameterIds.h"
#include "hosting/Vst3ProcessLoop.h"

#include "bench/AllRampingValues.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using namespace vst3ids;

// The normalised value of a rate in Hz: the rate's range is skewed so that
// 10 Hz sits at a quarter of its travel.
double normalisedRate (double hz)
{
    return std::pow ((hz - 0.1) / (10000.0 - 0.1), 1.0 / 5.0);
}

void processBench (benchmark::State& state, double rateHz, double depth, bool rampEveryBlock)
{
    const auto block = (int32) state.range (0);
    Vst3Instance instance (builtModule());
    Vst3ProcessLoop loop (instance, kRealtime, block, 48000.0);

    std::minstd_rand random (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            loop.input (ch)[i] = noise (random);

    // Steady: the values once. Ramping: two sets alternating every block, as
    // in the processBlock bench, delivered as host automation.
    HostParameterChanges steady, ramp[2];
    steady.add (rateId, normalisedRate (rateHz));
    steady.add (depthId, depth);
    ramp[0].add (rateId, normalisedRate (rateHz));
    ramp[0].add (depthId, depth);
    ramp[0].add (dryWetId, 1.0);
    ramp[0].add (volumeId, 0.5);
    ramp[1].add (rateId, normalisedRate (rateHz * allramping::rateFactor));
    ramp[1].add (depthId, depth * allramping::depthFactor);
    ramp[1].add (dryWetId, allramping::dryWetPercent / 100.0);
    ramp[1].add (volumeId, (allramping::volumeDb + 12.0) / 24.0);

    loop.process (&steady);
    int blockIndex = 0;
    const auto nextBlock = [&] { loop.process (rampEveryBlock ? &ramp[blockIndex++ & 1] : nullptr); };

    for (int i = 0; i < 48000 / block; ++i)
        nextBlock();

    for (auto _ : state)
    {
        nextBlock();
        benchmark::DoNotOptimize (loop.output (0));
        benchmark::ClobberMemory();
    }

    state.counters["per_channel_sample"] = benchmark::Counter (
        (double) state.iterations() * block * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (processBench, Vst3Process_depth100_5Hz, 5.0, 1.0, false)->Arg (512);
BENCHMARK_CAPTURE (processBench, Vst3Process_depth100_10kHz, 10000.0, 1.0, false)->Arg (512);
BENCHMARK_CAPTURE (processBench, Vst3Process_allRamping, 5.0, 0.8, true)->Arg (512);
