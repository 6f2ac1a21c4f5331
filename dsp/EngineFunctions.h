#pragma once

#include "dsp/FrameKernels.h"
#include "dsp/SinglePrecisionMath.h"

#include <cmath>

// Small pure operations of the vibrato engine around its frames (whose own
// arithmetic, the LFO's step and the sweep included, is in FrameArithmetic.h).
// Each one is written exactly as the engine's reference arithmetic: changing
// the order of operations changes the output bits.

// The engine runs at the sample rate truncated to whole hertz.
inline float wholeHertz (double sampleRate)
{
    return (float) (int) sampleRate;
}

// Samples of output that can still carry input once the input has stopped,
// for the longest sweep the settings reach. The LFO peaks at 1, so the
// longest delay read is sweep * fs, rounded as the frames round it; a read at
// delay d interpolates the samples floor (d) and floor (d) + 1 back, and the
// older one is the last to leave. No sweep (depth 0) leaves nothing behind.
inline int tailSamples (float depth, float rateMin, float rate, float maxDelayMs, float sampleRate)
{
    const float longestDelay = frames::sweepSeconds (depth, rateMin, rate, maxDelayMs) * sampleRate;

    // Only a rate under the parameter's range could reach this far; keep the
    // conversion to int defined all the same.
    constexpr float farthest = 1073741824.0f;

    if (! (longestDelay > 0.0f))
        return 0;
    return longestDelay < farthest ? (int) longestDelay + 1 : (int) farthest;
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
