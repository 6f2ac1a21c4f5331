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

    for (int i = 0; i < numSamples; ++i)
    {
        const float dry0 = left[i];
        const float dry1 = right[i];

        const float r = smoothedRate.getNextValue();
        advancePhase (lfoPhase, r, fs);
        const float lfo = useSine ? sineTable.lookupUnipolar (lfoPhase)
                                  : MyWavetable::triangleUnipolar (lfoPhase);

        const float depthNow = smoothedDepth.getNextValue();
        float delaySamples = depthNow * (rateMin / r) * maxDelayMs * 0.001f * lfo * fs;

        // Rounding at the end of a depth ramp can leave the delay slightly
        // negative, which reads a few samples ahead within the ring and must
        // stay bit-exact. Only NaN and delays the parameters cannot produce are
        // pinned, so that every read stays inside the ring.
        if (! (delaySamples >= -delayLimit))
            delaySamples = 0.0f;
        if (delaySamples > delayLimit)
            delaySamples = delayLimit;

        const float wet0 = delayLineLeft.readInterpolated (i, delaySamples, numSamples);
        const float wet1 = delayLineRight.readInterpolated (i, delaySamples, numSamples);

        const float m0 = smoothedDryWet.getNextValue();
        const float y0 = mixDryWet (dry0, wet0, m0);
        const float m1 = smoothedDryWet.getNextValue();
        const float y1 = mixDryWet (dry1, wet1, m1);

        const float g0 = smoothedGain.getNextValue();
        const float g1 = smoothedGain.getNextValue();
        left[i] = y0 * g0;
        right[i] = y1 * g1;
    }
}
