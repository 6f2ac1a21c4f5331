// Cost of the processor's audio callback, reported per channel-sample so the
// figure does not depend on the block size.
//
//   VeltranoBench --benchmark_filter=ProcessBlock

#include "bench/AllRampingValues.h"
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <psapi.h>
#else
#include <malloc.h>
#endif

namespace
{
constexpr double sampleRate = 48000.0;

struct Setting
{
    float rate, depth;
    float inputLevel = 0.5f; // 1e-39 gives denormal input
    bool rampEveryBlock = false;
    bool valuesOnly = false; // ramp without the framework's delivery
};

// New values every block keep all four smoothers ramping, as in the engine
// bench (AllRampingValues.h). Each change reaches the parameter as the VST3
// wrapper delivers host automation: the new value, then the parameter's
// listeners. With valuesOnly the new values are only stored where
// processBlock reads them, which leaves out the framework's part of the cost
// and measures processBlock's own.
class RampingParameters
{
public:
    RampingParameters (VeltranoAudioProcessor& processor, const Setting& setting)
    {
        const auto& state = processor.getValueTreeState();
        const char* ids[] = { ParameterIds::rate, ParameterIds::depth, ParameterIds::dryWet, ParameterIds::volume };
        const float first[] = { setting.rate, setting.depth, 100.0f, 0.0f };
        const float second[] = { setting.rate * allramping::rateFactor, setting.depth * allramping::depthFactor,
                                 allramping::dryWetPercent, allramping::volumeDb };

        for (int i = 0; i < 4; ++i)
        {
            parameters[i] = state.getParameter (ids[i]);
            rawValues[i] = state.getRawParameterValue (ids[i]);
            plain[0][i] = first[i];
            plain[1][i] = second[i];
            normalised[0][i] = parameters[i]->convertTo0to1 (first[i]);
            normalised[1][i] = parameters[i]->convertTo0to1 (second[i]);
        }
    }

    void setForBlock (int blockIndex, bool valuesOnly)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (valuesOnly)
            {
                rawValues[i]->store (plain[blockIndex & 1][i], std::memory_order_relaxed);
                continue;
            }

            const float value = normalised[blockIndex & 1][i];
            parameters[i]->setValue (value);
            parameters[i]->sendValueChangedMessageToListeners (value);
        }
    }

private:
    juce::RangedAudioParameter* parameters[4] {};
    std::atomic<float>* rawValues[4] {};
    float plain[2][4] {};
    float normalised[2][4] {};
};

void setPlain (VeltranoAudioProcessor& processor, const char* id, float value)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void processBlockBench (benchmark::State& state, Setting setting)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VeltranoAudioProcessor processor;
    const int block = (int) state.range (0);

    processor.setPlayConfigDetails (2, 2, sampleRate, block);
    processor.prepareToPlay (sampleRate, block);
    setPlain (processor, ParameterIds::rate, setting.rate);
    setPlain (processor, ParameterIds::depth, setting.depth);

    juce::AudioBuffer<float> buffer (2, block);
    std::minstd_rand random (1);
    std::uniform_real_distribution<float> noise (-setting.inputLevel, setting.inputLevel);
    juce::AudioBuffer<float> source (2, block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            source.setSample (ch, i, noise (random));

    juce::MidiBuffer midi;
    RampingParameters ramping (processor, setting);
    int blockIndex = 0;
    const auto nextBlock = [&] {
        if (setting.rampEveryBlock)
            ramping.setForBlock (blockIndex++, setting.valuesOnly);
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    };

    // Let the first ramps finish so the steady state is measured.
    for (int i = 0; i < (int) sampleRate / block; ++i)
        nextBlock();

    for (auto _ : state)
    {
        nextBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Seconds per channel-sample, shown with an SI prefix: "1.2n" is 1.2 ns.
    state.counters["per_channel_sample"] = benchmark::Counter (
        (double) state.iterations() * block * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (processBlockBench, ProcessBlock_defaults, Setting { 0.1f, 0.0f })->Arg (512);
BENCHMARK_CAPTURE (processBlockBench, ProcessBlock_depth100_5Hz, Setting { 5.0f, 100.0f })->Arg (512);
BENCHMARK_CAPTURE (processBlockBench, ProcessBlock_depth100_10kHz, Setting { 10000.0f, 100.0f })->Arg (512);
BENCHMARK_CAPTURE (processBlockBench, ProcessBlock_allRamping, Setting { 5.0f, 80.0f, 0.5f, true })->Arg (512);
BENCHMARK_CAPTURE (processBlockBench, ProcessBlock_allRamping_valuesOnly, Setting { 5.0f, 80.0f, 0.5f, true, true })->Arg (512);
BENCHMARK_CAPTURE (processBlockBench, ProcessBlock_silentDenormalInput, Setting { 5.0f, 100.0f, 1.0e-39f })->Arg (512);
BENCHMARK_CAPTURE (processBlockBench, ProcessBlock_ringWrap_depth100_0p1Hz, Setting { 0.1f, 100.0f })->Arg (512);

namespace
{
// Heap bytes one processor instance holds once prepared: rings, table,
// parameter tree. Not a timing; the loop only satisfies the framework.
size_t heapInUse()
{
#if defined(_WIN32)
    // The C runtime's heap has no summary; the memory the process has
    // committed for itself grows by what the instance takes.
    PROCESS_MEMORY_COUNTERS_EX counters {};
    GetProcessMemoryInfo (GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*> (&counters), sizeof (counters));
    return counters.PrivateUsage;
#else
    // Blocks this large are mapped separately and counted in hblkhd.
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

void instanceMemory (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    size_t bytes = 0;

    for (auto _ : state)
    {
        const auto before = heapInUse();
        auto processor = std::make_unique<VeltranoAudioProcessor>();
        processor->prepareToPlay (sampleRate, 512);
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize (processor.get());
    }

    state.counters["instance_MB"] = (double) bytes / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (instanceMemory)->Iterations (3);
