#include "processor/VibratoEngine.h"

#include "processor/EngineFunctions.h"

#include <algorithm>
#include <cmath>

namespace
{
// A host that never prepares, or prepares with nonsense, gets the rate a VST3
// component assumes before setupProcessing.
constexpr double fallbackSampleRate = 44100.0;

// The shortest pass the rings must allow besides the longest delay.
constexpr int minimumChunk = 4096;

bool isUsableSampleRate (double sampleRate)
{
    return std::isfinite (sampleRate) && sampleRate >= 1.0;
}
} // namespace

namespace
{
// Frames per batch while a smoother ramps: the smoothed values of a batch are
// taken first, so the divisions of the rate run as vector operations.
constexpr int rampBatch = 64;

template <bool useSine>
float lfoAt (const MyWavetable& table, float phase) noexcept
{
    if constexpr (useSine)
        return table.lookupUnipolar (phase);
    else
        return MyWavetable::triangleUnipolar (phase);
}

// Rounding at the end of a depth ramp can leave the delay slightly negative,
// which reads a few samples ahead within the ring and must stay bit-exact.
// Only NaN and delays the parameters cannot produce are pinned, so that every
// read stays inside the ring.
float pinDelay (float delaySamples, float limit) noexcept
{
    if (! (delaySamples >= -limit))
        delaySamples = 0.0f;
    if (delaySamples > limit)
        delaySamples = limit;
    return delaySamples;
}

// Both rings share length and write position, so one index computation serves
// both channels. newest is the ring index of block sample 0 at zero delay.
struct StereoRingView
{
    const float* left;
    const float* right;
    int length;
    int newest;

    void read (int sampleIndex, float delaySamples, float& wetLeft, float& wetRight) const noexcept
    {
        const int k = (int) delaySamples;
        const float frac = delaySamples - (float) k;

        int p = newest + sampleIndex - k;
        int q = p - 1;
        if (p < 0) p += length;
        if (q < 0) q += length;
        if (p >= length) p -= length;
        if (q >= length) q -= length;

        wetLeft = left[p] + (left[q] - left[p]) * frac;
        wetRight = right[p] + (right[q] - right[p]) * frac;
    }
};

// The next count values of a smoother; a finished one repeats its target.
void takeValues (juce::SmoothedValue<float>& smoother, float* values, int count) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill (values, values + count, smoother.getTargetValue());
        return;
    }

    // Stepping a copy keeps its value in a register: the stores to values
    // could otherwise alias the smoother's fields and force a reload per step.
    auto local = smoother;
    for (int i = 0; i < count; ++i)
        values[i] = local.getNextValue();
    smoother = local;
}
} // namespace

VibratoEngine::VibratoEngine (float rateMinimumHz)
    : rateMin (rateMinimumHz)
{
    prepare (0.0);
}

void VibratoEngine::prepare (double sampleRate)
{
    const bool usable = isUsableSampleRate (sampleRate);
    const double rate = usable ? sampleRate : fallbackSampleRate;

    if (usable)
    {
        smoothedRate.reset (rate, 0.1);
        smoothedDepth.reset (rate, 0.1);
        smoothedDryWet.reset (rate, 0.01);
        smoothedGain.reset (rate, 0.01);
    }

    fs = (float) (int) rate;

    // The longest nominal delay is 5 s; rounding in the rate ramp can push the
    // ratio rateMin / rate a hair above 1, hence the margin.
    delayLimit = msToSeconds (maxDelayMs) * fs * 1.01f + 2.0f;

    const int delayReach = (int) delayLimit + 2;
    const int ringLength = std::max (baseRingLength, delayReach + minimumChunk);
    delayLineLeft.ensureLength (ringLength);
    delayLineRight.ensureLength (ringLength);
    longestChunk = delayLineLeft.getLength() - delayReach;
}

void VibratoEngine::setTargets (const VibratoParameters& p) noexcept
{
    // A non-finite value can only come from a misbehaving host; the parameter
    // then keeps its previous target instead of poisoning the LFO and rings.
    if (std::isfinite (p.rateHz))
        smoothedRate.setTargetValue (p.rateHz);
    if (std::isfinite (p.depthPercent))
        smoothedDepth.setTargetValue (percentToFraction (p.depthPercent));
    if (std::isfinite (p.dryWetPercent))
        smoothedDryWet.setTargetValue (percentToFraction (p.dryWetPercent));
    if (std::isfinite (p.volumeDb))
        smoothedGain.setTargetValue (dbToGain (p.volumeDb));
}

void VibratoEngine::process (juce::AudioBuffer<float>& buffer, const VibratoParameters& parameters) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), parameters);
}

void VibratoEngine::process (float* left, float* right, int numSamples, const VibratoParameters& parameters) noexcept
{
    setTargets (parameters);

    const bool useSine = parameters.shape < 0.5f;

    // Each pass writes its samples into the rings before reading any of them.
    // Splitting a block gives the same samples as one pass would, as long as
    // one pass plus the delay fits the ring, which longestChunk guarantees.
    for (int start = 0; start < numSamples; start += longestChunk)
    {
        const int count = std::min (longestChunk, numSamples - start);
        processChunk (left + start, right + start, count, useSine);
    }
}

void VibratoEngine::processChunk (float* left, float* right, int numSamples, bool useSine) noexcept
{
    delayLineLeft.writeBlock (left, numSamples);
    delayLineRight.writeBlock (right, numSamples);

    if (useSine)
        processFrames<true> (left, right, numSamples);
    else
        processFrames<false> (left, right, numSamples);
}

bool VibratoEngine::anySmootherRamping() const noexcept
{
    return smoothedRate.isSmoothing() || smoothedDepth.isSmoothing()
        || smoothedDryWet.isSmoothing() || smoothedGain.isSmoothing();
}

template <bool useSine>
void VibratoEngine::processFrames (float* left, float* right, int numSamples) noexcept
{
    // Ramps are short next to the time between parameter changes: most
    // frames run with every smoothed value constant, and that path keeps the
    // divisions and mix factors out of the loop.
    int start = 0;
    while (start < numSamples && anySmootherRamping())
        start = processRampBatch<useSine> (left, right, start, numSamples);

    if (start < numSamples)
        processSteady<useSine> (left, right, start, numSamples);
}

template <bool useSine>
int VibratoEngine::processRampBatch (float* left, float* right, int start, int numSamples) noexcept
{
    const int count = std::min (rampBatch, numSamples - start);

    // Each smoother's values come in the order the frames use them; dry/wet
    // and gain step once per channel, left first.
    float rates[rampBatch], depths[rampBatch], mixes[2 * rampBatch], gains[2 * rampBatch];
    takeValues (smoothedRate, rates, count);
    takeValues (smoothedDepth, depths, count);
    takeValues (smoothedDryWet, mixes, 2 * count);
    takeValues (smoothedGain, gains, 2 * count);

    float increments[rampBatch], sweeps[rampBatch];
    for (int j = 0; j < count; ++j)
    {
        increments[j] = phaseIncrement (rates[j], fs);
        sweeps[j] = sweepSeconds (depths[j], rateMin, rates[j], maxDelayMs);
    }

    const StereoRingView rings { delayLineLeft.getSamples(), delayLineRight.getSamples(),
                                 delayLineLeft.getLength(), delayLineLeft.getWritePosition() - numSamples };
    float phase = lfoPhase;

    for (int j = 0; j < count; ++j)
    {
        const int i = start + j;
        const float dry0 = left[i];
        const float dry1 = right[i];

        advancePhaseBy (phase, increments[j]);
        const float lfo = lfoAt<useSine> (sineTable, phase);
        const float delaySamples = pinDelay (sweeps[j] * lfo * fs, delayLimit);

        float wet0, wet1;
        rings.read (i, delaySamples, wet0, wet1);

        left[i] = mixDryWet (dry0, wet0, mixes[2 * j]) * gains[2 * j];
        right[i] = mixDryWet (dry1, wet1, mixes[2 * j + 1]) * gains[2 * j + 1];
    }

    lfoPhase = phase;
    return start + count;
}

template <bool useSine>
void VibratoEngine::processSteady (float* left, float* right, int start, int numSamples) noexcept
{
    // No smoother moves: each one's next value is its target for every frame.
    const float rate = smoothedRate.getTargetValue();
    const float increment = phaseIncrement (rate, fs);
    const float sweep = sweepSeconds (smoothedDepth.getTargetValue(), rateMin, rate, maxDelayMs);
    const float mix = smoothedDryWet.getTargetValue();
    const float gain = smoothedGain.getTargetValue();

    // Locals, because the stores to the channels could alias the members.
    const float sampleRate = fs;
    const float limit = delayLimit;
    const MyWavetable& table = sineTable;
    const StereoRingView rings { delayLineLeft.getSamples(), delayLineRight.getSamples(),
                                 delayLineLeft.getLength(), delayLineLeft.getWritePosition() - numSamples };
    float phase = lfoPhase;

    for (int i = start; i < numSamples; ++i)
    {
        const float dry0 = left[i];
        const float dry1 = right[i];

        advancePhaseBy (phase, increment);
        const float lfo = lfoAt<useSine> (table, phase);
        const float delaySamples = pinDelay (sweep * lfo * sampleRate, limit);

        float wet0, wet1;
        rings.read (i, delaySamples, wet0, wet1);

        left[i] = mixDryWet (dry0, wet0, mix) * gain;
        right[i] = mixDryWet (dry1, wet1, mix) * gain;
    }

    lfoPhase = phase;
}
