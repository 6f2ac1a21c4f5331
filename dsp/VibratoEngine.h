#pragma once

#include "dsp/BatchSmoother.h"
#include "dsp/MyDelayLine.h"
#include "dsp/MyWavetable.h"
#include "processor/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <limits>

namespace frames
{
struct Pass;
}

// Parameter values as the engine reads them once per block, in host units;
// a new one holds the parameters' defaults.
struct VibratoParameters
{
    float shape = ParameterTable::shape.defaultValue; // the LFO: shapeSelectsTriangle
    float rateHz = ParameterTable::rate.defaultValue;
    float depthPercent = ParameterTable::depth.defaultValue;
    float dryWetPercent = ParameterTable::dryWet.defaultValue;
    float volumeDb = ParameterTable::volume.defaultValue;
};

// The stereo vibrato: each channel goes through a ring buffer read back at a
// delay that the LFO sweeps between zero and depth * (rateMin / rate) * 5 s,
// so the pitch deviation depends on depth alone. Plain DSP: no processor, no
// parameters object, no allocation while processing.
class VibratoEngine
{
public:
    // The engine's faster ways to the same bits. The product takes them all;
    // the benchmarks and tests turn one off to see what it earns and that
    // the output stays the same without it.
    struct SpeedPaths
    {
        bool wideFrames = true; // eight frames at a time where the CPU can (AVX2)
        bool rampRuns = true;   // ramps handed to the wide kernels as runs (BatchSmoother::takeRun)
        bool rangeProof = true; // steady frames whose ranges are proven once skip the per-group checks
    };

    // rateMinimumHz is the bottom of the rate range; it scales the sweep.
    // useWideFrames lets the engine take eight frames at a time where the CPU
    // can (AVX2); the output is the same bits either way.
    explicit VibratoEngine (float rateMinimumHz, bool useWideFrames = true);
    VibratoEngine (float rateMinimumHz, SpeedPaths paths);

    static bool cpuHasWideFrames() noexcept;
    bool usesWideFrames() const noexcept { return wideFrames; }

    // Sets the smoothers' ramps for the sample rate and sizes the rings for
    // the longest delay at that rate, silent. Rings long enough already are
    // kept (a lower rate uses a shorter part of them) and nothing is
    // allocated or touched: a host's re-activation costs the same at any
    // length. A higher rate than the rings have served allocates: never
    // call it while processing then. The LFO phase runs on.
    void prepare (double sampleRate);

    // Silences the rings, as a host's reset asks: what was playing before a
    // stop is not heard after it, whatever the settings then reach. Touches
    // no memory of the rings (MyDelayLine::silence); the LFO phase and the
    // smoothers run on.
    void clear() noexcept;

    // Until prepared the engine has no rings and passes audio through as it is.
    bool isPrepared() const noexcept { return longestChunk > 0; }

    // The ring length prepare gives at a sample rate: the longest delay the
    // engine can read there, plus room for a pass of minimumChunk samples.
    static int ringLengthFor (double sampleRate) noexcept;

    // Processes channels 0 and 1 in place. Any block length is fine.
    void process (juce::AudioBuffer<float>& buffer, const VibratoParameters& parameters) noexcept;
    void process (float* left, float* right, int numSamples, const VibratoParameters& parameters) noexcept;

    // The tail: samples of output that can still carry input after the input
    // stops, for the longest delay the smoothers can still reach (their
    // current values or their targets, whichever sweeps further). process
    // publishes it after every block; publishTail does so now, for a caller
    // that has just prepared. Any thread may read it.
    int getTailSamples() const noexcept { return publishedTail.load (std::memory_order_relaxed); }
    void publishTail() noexcept;

    // The tail of settings that hold for good, at a sample rate; pure, any
    // thread.
    int tailSamplesFor (const VibratoParameters& parameters, double sampleRate) const noexcept;

    float getLfoPhase() const noexcept { return lfoPhase; }
    int getRingLength() const noexcept { return delayLineLeft.getLength(); }
    int getRingCapacity() const noexcept { return delayLineLeft.getCapacity(); }
    int getLongestChunk() const noexcept { return longestChunk; }

    static constexpr float maxDelayMs = 5000.0f;

    // The shortest pass the rings allow besides the longest delay; longer
    // blocks go through in passes of this many samples.
    static constexpr int minimumChunk = 4096;

private:
    void setTargets (const VibratoParameters& parameters) noexcept;
    void processChunk (float* left, float* right, int numSamples, bool useSine) noexcept;

    // Whether a pass of numSamples, just written, may read samples older
    // than those written since the rings were last silenced.
    bool readsMayReachSilence (int numSamples) const noexcept;

    template <bool useSine, bool reachesSilence>
    void processFrames (float* left, float* right, int numSamples) noexcept;
    template <bool useSine, bool reachesSilence>
    int processRampBatch (float* left, float* right, int start, int numSamples) noexcept;
    template <bool useSine, bool reachesSilence>
    void processSteady (float* left, float* right, int start, int numSamples) noexcept;

    bool anySmootherRamping() const noexcept;
    frames::Pass passOver (float* left, float* right, int numSamples) const noexcept;

    using Smoother = BatchSmoother;

    // Values from to to - 1 of a ramp batch into out: from the run the
    // smoother gave (taken), or else all of the batch's values from the
    // smoother itself, which needs from to be 0 (asserted).
    static void valuesFrom (Smoother& smoother, bool taken, const Smoother::Run& run,
                            float* out, int from, int to) noexcept;

    const bool wideFrames;
    const bool rampRuns;   // only with wideFrames
    const bool rangeProof; // only with wideFrames

    Smoother smoothedRate { 0.1f };
    Smoother smoothedDepth { 0.0f };
    Smoother smoothedDryWet { 1.0f };
    Smoother smoothedGain { 0.0f };

    MyDelayLine delayLineLeft;
    MyDelayLine delayLineRight;
    float lfoPhase = 0.0f;
    const MyWavetable& sineTable = MyWavetable::sine();

    // The last volume converted to a gain, and that gain (dbToGain of it).
    float gainVolumeDb = std::numeric_limits<float>::quiet_NaN();
    float gainForVolume = 0.0f;

    float rateMin;
    float fs = 0.0f;         // the sample rate truncated to whole hertz
    float delayLimit = 0.0f; // no reachable delay exceeds it; NaN and worse are pinned under it
    int longestChunk = 0;    // samples per pass that keep every read inside the rings

    std::atomic<int> publishedTail { 0 };
};
