#pragma once

#include "processor/SinglePrecisionMath.h"

#include <cmath>

// Small pure operations of the vibrato engine. Each one is written exactly as
// the engine's reference arithmetic: changing the order of operations changes
// the output bits.

// Cycles per sample at a frequency, as 1 / (sampleRate / frequency): the
// engine's phase is defined by this rounding, not by frequency / sampleRate.
inline float phaseIncrement (float frequency, float sampleRate)
{
    return 1.0f / (sampleRate / frequency);
}

// Advances an LFO phase (in cycles) by one sample's increment. The phase may
// land on 1.0 exactly; only a phase above 1 wraps.
inline float advancePhaseBy (float& phase, float increment)
{
    phase += increment;

    if (phase > 1.0f)
    {
        phase -= 1.0f;

        // Only a rate above the sample rate (10 kHz at 8 kHz, say) can step
        // more than a whole cycle; keep the phase inside one cycle then too.
        if (phase > 1.0f)
            phase -= std::floor (phase);
    }

    return phase;
}

inline float advancePhase (float& phase, float frequency, float sampleRate)
{
    return advancePhaseBy (phase, phaseIncrement (frequency, sampleRate));
}

// The engine runs at the sample rate truncated to whole hertz.
inline float wholeHertz (double sampleRate)
{
    return (float) (int) sampleRate;
}

// The delay per unit of LFO in seconds: depth * (rateMin / rate) * maxDelayMs
// * 0.001, multiplied left to right. Times the LFO and the sample rate it
// gives the delay in samples.
inline float sweepSeconds (float depth, float rateMin, float rate, float maxDelayMs)
{
    return depth * (rateMin / rate) * maxDelayMs * 0.001f;
}

// Samples of output that can still carry input once the input has stopped,
// for the longest sweep the settings reach. The LFO peaks at 1, so the
// longest delay read is sweep * fs, rounded as the frames round it; a read at
// delay d interpolates the samples floor (d) and floor (d) + 1 back, and the
// older one is the last to leave. No sweep (depth 0) leaves nothing behind.
inline int tailSamples (float depth, float rateMin, float rate, float maxDelayMs, float sampleRate)
{
    const float longestDelay = sweepSeconds (depth, rateMin, rate, maxDelayMs) * sampleRate;

    // Only a rate under the parameter's range could reach this far; keep the
    // conversion to int defined all the same.
    constexpr float farthest = 1073741824.0f;

    if (! (longestDelay > 0.0f))
        return 0;
    return longestDelay < farthest ? (int) longestDelay + 1 : (int) farthest;
}

inline float mixDryWet (float dry, float wet, float mix)
{
    return (1.0f - mix) * dry + wet * mix;
}

inline float dbToGain (float decibels)
{
    return decibels > -200.0f ? powerOf (10.0f, decibels / 20.0f) : 0.0f;
}

inline float percentToFraction (float percent)
{
    return percent * 0.01f;
}

inline float msToSeconds (float milliseconds)
{
    return milliseconds * 0.001f;
}
