// The engine without the processor around it, next to the minimal loop that
// does the same arithmetic on the same data, and next to itself with each of
// its faster paths turned off. All figures are per channel-sample at 48 kHz
// in 512-sample blocks.
//
//   VeltranoEngineBench --benchmark_filter='Engine|Minimal|Paths|Yardstick'
//
// It links the DSP library alone, so it keeps the processor's denormal
// handling itself (FlushDenormals).
//
// The Paths_ and Yardstick_ rows time two ways of processing the same
// setting in turns, a few blocks each, within one benchmark: their ratio
// holds on a busy machine, where rows run one after the other drift apart.

#include "bench/AllRampingValues.h"
#include "bench/MinimalVibratoLoop.h"
#include "bench/YardstickVibrato.h"
#include "dsp/EngineFunctions.h"
#include "dsp/VibratoEngine.h"

#include <benchmark/benchmark.h>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Denormals read and written as zero while it lives, as the processor's
// callback has them (the framework's ScopedNoDenormals, in a module this
// program does not link).
class FlushDenormals
{
public:
#if defined(__SSE__) || defined(_M_X64)
    FlushDenormals() noexcept : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | flushToZero | denormalsAreZero);
    }
    ~FlushDenormals() noexcept { _mm_setcsr (saved); }

private:
    static constexpr unsigned int flushToZero = 0x8000, denormalsAreZero = 0x0040;
    unsigned int saved;
#endif
};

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

using Paths = VibratoEngine::SpeedPaths;

// Every path, as the product runs, or all but one.
constexpr Paths allPaths {};
constexpr Paths narrowFrames { false };
constexpr Paths noRampRuns { true, false };
constexpr Paths noRangeProof { true, true, false };

void keep (StereoBlock& buffer)
{
    benchmark::DoNotOptimize (buffer.left.data());
    benchmark::DoNotOptimize (buffer.right.data());
    benchmark::ClobberMemory();
}

// The engine on one setting, one block per call, after its first ramps have
// finished so that the steady state is measured.
struct EngineRun
{
    FlushDenormals noDenormals; // as the processor's callback does
    Setting setting;
    VibratoEngine engine;
    const StereoBlock source;
    StereoBlock buffer { 0.0f };
    int blockIndex = 0;

    EngineRun (Setting s, Paths paths) : setting (s), engine (rateMin, paths), source (s.inputLevel)
    {
        engine.prepare (sampleRate);
        for (; blockIndex < (int) sampleRate / block; ++blockIndex)
        {
            buffer = source;
            engine.process (buffer.left.data(), buffer.right.data(), block, parametersFor (setting, blockIndex));
        }
    }

    void operator()()
    {
        std::memcpy (buffer.left.data(), source.left.data(), sizeof (float) * block);
        std::memcpy (buffer.right.data(), source.right.data(), sizeof (float) * block);
        engine.process (buffer.left.data(), buffer.right.data(), block, parametersFor (setting, blockIndex++));
        keep (buffer);
    }
};

void engineBench (benchmark::State& state, Setting setting)
{
    EngineRun run (setting, allPaths);
    for (auto _ : state)
        run();

    countChannelSamples (state);
}

// The yardstick on a steady setting, one block per call.
struct YardstickRun
{
    yardstick::VibratoState vibrato { VibratoEngine::ringLengthFor (sampleRate) };
    double increment;
    const float sweep;
    const StereoBlock source;
    StereoBlock buffer { 0.0f };

    explicit YardstickRun (Setting setting)
        : increment ((double) setting.rate / sampleRate),
          sweep (frames::sweepSeconds (percentToFraction (setting.depth), rateMin, setting.rate, VibratoEngine::maxDelayMs)),
          source (setting.inputLevel)
    {
    }

    void operator()()
    {
        std::memcpy (buffer.left.data(), source.left.data(), sizeof (float) * block);
        std::memcpy (buffer.right.data(), source.right.data(), sizeof (float) * block);
#if VELTRANO_YARDSTICK
        yardstick::process (vibrato, buffer.left.data(), buffer.right.data(), block, increment, sweep,
                            (float) sampleRate, 1.0f, 1.0f);
#endif
        keep (buffer);
    }
};

// Whether the yardstick does the engine's job, give or take its last bits: a
// floor that computed something else would measure nothing. The engine's
// float phase moves by its increment rounded onto the phase's grid, a little
// faster or slower than the exact increment that the yardstick adds in
// double, and over a few blocks that alone parts them; so each block the
// yardstick is handed the engine's phase and the engine's own move over the
// block before.
bool yardstickDoesTheEnginesJob (Setting setting)
{
    EngineRun engine (setting, allPaths);
    YardstickRun yardstick (setting);

    // The engine has run a second already, over the same block again and
    // again; so does the yardstick, so that the rings hold the same. Then
    // both run on until their longest delay (5 s) reads that too, not the
    // silence before it.
    for (int b = 0; b < (int) sampleRate / block; ++b)
        yardstick();
    for (int b = 0; b < 6 * (int) sampleRate / block; ++b)
    {
        engine();
        yardstick();
    }

    float largest = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        const double before = engine.engine.getLfoPhase();
        engine();
        const double after = engine.engine.getLfoPhase();
        yardstick.increment = (after - before + (after < before ? 1.0 : 0.0)) / block;
        yardstick.vibrato.phase = after;

        engine();
        yardstick();

        // Where the LFO wraps within the block the engine's move changes
        // with the phase's grid.
        if (engine.engine.getLfoPhase() < after)
            continue;
        for (int i = 0; i < block; ++i)
            largest = std::max ({ largest, std::abs (engine.buffer.left[(size_t) i] - yardstick.buffer.left[(size_t) i]),
                                  std::abs (engine.buffer.right[(size_t) i] - yardstick.buffer.right[(size_t) i]) });
    }
    // Across a power of two the move changes too, by up to half a grid step
    // a frame: a tenth of a sample of delay over a block, a tenth of the
    // noise's swing. A read a sample off, or at another delay, parts them by
    // up to the whole swing (though not one whole blocks off: the input is
    // the same block each time).
    return largest < 0.25f;
}

// Two runs timed in turns: a few blocks of one, then as many of the other.
// The benchmark's own time is their sum; the counters give each one's time
// per channel-sample and the first's over the second's.
template <typename First, typename Second>
void inTurns (benchmark::State& state, First& first, Second& second)
{
    using Clock = std::chrono::steady_clock;
    constexpr int turn = 8;
    Clock::duration firstTime {}, secondTime {};
    long blocks = 0;

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int b = 0; b < turn; ++b)
            first();
        const auto t1 = Clock::now();
        for (int b = 0; b < turn; ++b)
            second();
        const auto t2 = Clock::now();
        firstTime += t1 - t0;
        secondTime += t2 - t1;
        blocks += turn;
    }

    const double channelSamples = (double) blocks * block * 2;
    const double a = std::chrono::duration<double> (firstTime).count();
    const double b = std::chrono::duration<double> (secondTime).count();
    state.counters["with"] = a / channelSamples;
    state.counters["without"] = b / channelSamples;
    state.counters["ratio"] = a / b;
}

// The engine with every path against the engine without one of them.
void pathBench (benchmark::State& state, Setting setting, Paths without)
{
    if (! VibratoEngine::cpuHasWideFrames())
    {
        state.SkipWithError ("this CPU has no AVX2: the engine takes none of the paths");
        return;
    }
    EngineRun with (setting, allPaths), other (setting, without);
    inTurns (state, with, other);
}

// The engine against the yardstick: "ratio" is how many times the floor's
// time the engine takes.
void yardstickBench (benchmark::State& state, Setting setting)
{
    if (! (VELTRANO_YARDSTICK && VibratoEngine::cpuHasWideFrames()))
    {
        state.SkipWithError ("this CPU has no AVX2");
        return;
    }
    if (! yardstickDoesTheEnginesJob (setting))
    {
        state.SkipWithError ("the yardstick does not compute what the engine does");
        return;
    }
    EngineRun engine (setting, allPaths);
    YardstickRun yardstick (setting);
    inTurns (state, engine, yardstick);
}

void minimalLoopBench (benchmark::State& state, Setting setting)
{
    FlushDenormals noDenormals;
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
    FlushDenormals noDenormals;
    minimal::VibratoState vibrato (VibratoEngine::ringLengthFor (sampleRate));

    const float fs = (float) (int) sampleRate;
    // Where a prepared engine starts: rate at the bottom of its range, no
    // depth, fully wet, silent.
    minimal::Ramps ramps { PlainLinearRamp { rateMin }, PlainLinearRamp { 0.0f }, PlainLinearRamp { 1.0f },
                           PlainLinearRamp { 0.0f } };
    ramps.rate.reset (sampleRate, 0.1);
    ramps.depth.reset (sampleRate, 0.1);
    ramps.mix.reset (sampleRate, 0.01);
    ramps.gain.reset (sampleRate, 0.01);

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

// Each path with it ("with") and without it ("without"), on the rows it
// serves.
BENCHMARK_CAPTURE (pathBench, Paths_wideFrames_defaults, Setting { 0.1f, 0.0f }, narrowFrames);
BENCHMARK_CAPTURE (pathBench, Paths_wideFrames_depth100_5Hz, Setting { 5.0f, 100.0f }, narrowFrames);
BENCHMARK_CAPTURE (pathBench, Paths_wideFrames_depth100_10kHz, Setting { 10000.0f, 100.0f }, narrowFrames);
BENCHMARK_CAPTURE (pathBench, Paths_wideFrames_allRamping, Setting { 5.0f, 80.0f, 0.5f, true }, narrowFrames);
BENCHMARK_CAPTURE (pathBench, Paths_wideFrames_ringWrap_depth100_0p1Hz, Setting { 0.1f, 100.0f }, narrowFrames);
BENCHMARK_CAPTURE (pathBench, Paths_rampRuns_allRamping, Setting { 5.0f, 80.0f, 0.5f, true }, noRampRuns);
BENCHMARK_CAPTURE (pathBench, Paths_rangeProof_defaults, Setting { 0.1f, 0.0f }, noRangeProof);
BENCHMARK_CAPTURE (pathBench, Paths_rangeProof_depth100_5Hz, Setting { 5.0f, 100.0f }, noRangeProof);
BENCHMARK_CAPTURE (pathBench, Paths_rangeProof_ringWrap_depth100_0p1Hz, Setting { 0.1f, 100.0f }, noRangeProof);

BENCHMARK_CAPTURE (yardstickBench, Yardstick_depth100_5Hz, Setting { 5.0f, 100.0f });
BENCHMARK_CAPTURE (yardstickBench, Yardstick_ringWrap_depth100_0p1Hz, Setting { 0.1f, 100.0f });
