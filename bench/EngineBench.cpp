// The engine without the processor around it, next to the minimal loop that
// does the same arithmetic on the same data. All figures are per
// channel-sample at 48 kHz in 512-sample blocks.
//
//   VeltranoBench --benchmark_filter='Engine|Minimal'

#include "bench/AllRampingValues.h"
#include "bench/MinimalVibratoLoop.h"
#include "dsp/EngineFunctions.h"
#include "dsp/VibratoEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int block = 512;
constexpr float rateMin = 0.1f;

struct Setting
{
    float rate, depth;
    float inputLevel = 0.5f; // 1e-39 gives denormal input
    bool rampEveryBlock = false;
};

struct StereoBlock
{
    std::vector<float> left, right;

    explicit StereoBlock (float level)
        : left (block), right (block)
    {
        std::minstd_rand random (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int i = 0; i < block; ++i)
        {
            left[(size_t) i] = level * noise (random);
            right[(size_t) i] = level * noise (random);
        }
    }
};

void countChannelSamples (benchmark::State& state)
{
    // Seconds per channel-sample, shown with an SI prefix: "1.2n" is 1.2 ns.
    state.counters["per_channel_sample"] = benchmark::Counter (
        (double) state.iterations() * block * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

VibratoParameters parametersFor (const Setting& setting, int blockIndex)
{
    VibratoParameters p;
    p.rateHz = setting.rate;
    p.depthPercent = setting.depth;

    // New targets every block keep all four smoothers ramping: rate and depth
    // never finish, dry/wet and volume restart each block.
    if (setting.rampEveryBlock && (blockIndex & 1) != 0)
    {
        p.rateHz = setting.rate * allramping::rateFactor;
        p.depthPercent = setting.depth * allramping::depthFactor;
        p.dryWetPercent = allramping::dryWetPercent;
        p.volumeDb = allramping::volumeDb;
    }
    return p;
}

void engineBench (benchmark::State& state, Setting setting)
{
    juce::ScopedNoDenormals noDenormals; // as the processor's callback does
    VibratoEngine engine (rateMin);
    engine.prepare (sampleRate);

    const StereoBlock source (setting.inputLevel);
    StereoBlock buffer (0.0f);

    // Let the first ramps finish so the steady state is measured.
    int blockIndex = 0;
    for (; blockIndex < (int) sampleRate / block; ++blockIndex)
    {
        buffer = source;
        engine.process (buffer.left.data(), buffer.right.data(), block, parametersFor (setting, blockIndex));
    }

    for (auto _ : state)
    {
        std::memcpy (buffer.left.data(), source.left.data(), sizeof (float) * block);
        std::memcpy (buffer.right.data(), source.right.data(), sizeof (float) * block);
        engine.process (buffer.left.data(), buffer.right.data(), block, parametersFor (setting, blockIndex++));
        benchmark::DoNotOptimize (buffer.left.data());
        benchmark::DoNotOptimize (buffer.right.data());
        benchmark::ClobberMemory();
    }

    countChannelSamples (state);
}

void minimalLoopBench (benchmark::State& state, Setting setting)
{
    juce::ScopedNoDenormals noDenormals;
    minimal::VibratoState vibrato (VibratoEngine::ringLengthFor (sampleRate));

    const float fs = (float) (int) sampleRate;
    const float increment = frames::phaseIncrement (setting.rate, fs);
    const float sweep = frames::sweepSeconds (percentToFraction (setting.depth), rateMin, setting.rate, VibratoEngine::maxDelayMs);

    const StereoBlock source (setting.inputLevel);
    StereoBlock buffer (0.0f);

    for (int b = 0; b < (int) sampleRate / block; ++b)
    {
        buffer = source;
        minimal::process (vibrato, buffer.left.data(), buffer.right.data(), block, increment, sweep, fs, 1.0f, 1.0f);
    }

    for (auto _ : state)
    {
        std::memcpy (buffer.left.data(), source.left.data(), sizeof (float) * block);
        std::memcpy (buffer.right.data(), source.right.data(), sizeof (float) * block);
        minimal::process (vibrato, buffer.left.data(), buffer.right.data(), block, increment, sweep, fs, 1.0f, 1.0f);
        benchmark::DoNotOptimize (buffer.left.data());
        benchmark::DoNotOptimize (buffer.right.data());
        benchmark::ClobberMemory();
    }

    countChannelSamples (state);
}
// The minimal loop with its ramps restarted every block as parametersFor
// does for the engine: the yardstick for the engine's ramping case.
void minimalRampingBench (benchmark::State& state, Setting setting)
{
    juce::ScopedNoDenormals noDenormals;
    minimal::VibratoState vibrato (VibratoEngine::ringLengthFor (sampleRate));

    const float fs = (float) (int) sampleRate;
    const int slowSteps = (int) std::floor (0.1 * sampleRate);
    const int fastSteps = (int) std::floor (0.01 * sampleRate);
    // Where a prepared engine starts: rate at the bottom of its range, no
    // depth, fully wet, silent.
    minimal::Ramps ramps { { rateMin, slowSteps }, { 0.0f, slowSteps }, { 1.0f, fastSteps }, { 0.0f, fastSteps } };

    const StereoBlock source (setting.inputLevel);
    StereoBlock buffer (0.0f);

    auto run = [&] (int blockIndex) {
        const auto p = parametersFor (setting, blockIndex);
        ramps.rate.setTarget (p.rateHz);
        ramps.depth.setTarget (percentToFraction (p.depthPercent));
        ramps.mix.setTarget (percentToFraction (p.dryWetPercent));
        ramps.gain.setTarget (dbToGain (p.volumeDb));
        minimal::processRamping (vibrato, ramps, buffer.left.data(), buffer.right.data(), block,
                                 fs, rateMin, VibratoEngine::maxDelayMs);
    };

    // A yardstick that computed something else would measure nothing: the
    // warm-up runs the engine beside it and wants the same bits.
    VibratoEngine engine (rateMin);
    engine.prepare (sampleRate);
    StereoBlock viaEngine (0.0f);

    int blockIndex = 0;
    for (; blockIndex < (int) sampleRate / block; ++blockIndex)
    {
        buffer = source;
        viaEngine = source;
        run (blockIndex);
        engine.process (viaEngine.left.data(), viaEngine.right.data(), block, parametersFor (setting, blockIndex));

        if (buffer.left != viaEngine.left || buffer.right != viaEngine.right)
        {
            state.SkipWithError ("the minimal loop does not compute what the engine does");
            return;
        }
    }

    for (auto _ : state)
    {
        std::memcpy (buffer.left.data(), source.left.data(), sizeof (float) * block);
        std::memcpy (buffer.right.data(), source.right.data(), sizeof (float) * block);
        run (blockIndex++);
        benchmark::DoNotOptimize (buffer.left.data());
        benchmark::DoNotOptimize (buffer.right.data());
        benchmark::ClobberMemory();
    }

    countChannelSamples (state);
}
} // namespace

BENCHMARK_CAPTURE (minimalRampingBench, Minimal_allRamping, Setting { 5.0f, 80.0f, 0.5f, true });
BENCHMARK_CAPTURE (minimalLoopBench, Minimal_defaults, Setting { 0.1f, 0.0f });
BENCHMARK_CAPTURE (minimalLoopBench, Minimal_depth100_5Hz, Setting { 5.0f, 100.0f });
BENCHMARK_CAPTURE (minimalLoopBench, Minimal_depth100_10kHz, Setting { 10000.0f, 100.0f });

BENCHMARK_CAPTURE (engineBench, Engine_defaults, Setting { 0.1f, 0.0f });
BENCHMARK_CAPTURE (engineBench, Engine_depth100_5Hz, Setting { 5.0f, 100.0f });
BENCHMARK_CAPTURE (engineBench, Engine_depth100_10kHz, Setting { 10000.0f, 100.0f });
BENCHMARK_CAPTURE (engineBench, Engine_allRamping, Setting { 5.0f, 80.0f, 0.5f, true });
BENCHMARK_CAPTURE (engineBench, Engine_silentDenormalInput, Setting { 5.0f, 100.0f, 1.0e-39f });
// 5 s of delay at 0.1 Hz: reads reach far back and straddle the ring's start
// about a quarter of the time, and the write position wraps every 1953 blocks.
BENCHMARK_CAPTURE (engineBench, Engine_ringWrap_depth100_0p1Hz, Setting { 0.1f, 100.0f });
