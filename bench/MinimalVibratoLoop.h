#pragma once

// The vibrato's per-sample arithmetic with nothing around it: plain arrays,
// plain loops, no framework. process() computes the same float operations in
// the same order as the engine does once its ramps have finished, and
// processRamping() as it does while every value ramps, so they are the
// yardsticks for how close the engine gets to the cost of the arithmetic
// itself. The values worked out before a frame (the LFO's step, its phase,
// the sweep) come from the frame arithmetic, as the engine's do.

#include "dsp/FrameKernels.h"
#include "dsp/PlainLinearRamp.h"

#include <cmath>
#include <vector>

namespace minimal
{
struct VibratoState
{
    explicit VibratoState (int ringLength)
        : left (ringLength, 0.0f), right (ringLength, 0.0f), length (ringLength)
    {
        for (int i = 0; i < 4096; ++i)
            table[i] = (float) std::sin ((double) ((float) i * 6.2831855f / 4096.0f));
    }

    std::vector<float> left, right;
    int length;
    int writePosition = 0;
    float phase = 0.0f;
    float table[4096];
};

// The block goes into the rings before any of it is read back.
inline void writeBlock (VibratoState& s, const float* ch0, const float* ch1, int n)
{
    for (int j = 0; j < n; ++j)
    {
        s.left[(size_t) s.writePosition] = ch0[j];
        s.right[(size_t) s.writePosition] = ch1[j];
        if (++s.writePosition == s.length)
            s.writePosition = 0;
    }
}

// Advances the phase and returns the sine LFO, 0..1.
inline float nextLfo (VibratoState& s, float increment)
{
    frames::advancePhaseBy (s.phase, increment);

    const float pos = 4096.0f * s.phase;
    const int index = (int) pos;
    const float tableFrac = pos - (float) index;
    const int t0 = index & 4095;
    const int t1 = (t0 + 1) & 4095;
    const float sine = s.table[t0] + (s.table[t1] - s.table[t0]) * tableFrac;
    return (sine + 1.0f) * 0.5f;
}

// Both channels of block sample i (of n) read back d samples late.
inline void readDelayed (const VibratoState& s, float d, int n, int i, float& wet0, float& wet1)
{
    const int k = (int) d;
    const float frac = d - (float) k;
    int p = s.writePosition - k - n + i;
    int q = p - 1;
    if (p < 0) p += s.length;
    if (q < 0) q += s.length;

    wet0 = s.left[(size_t) p] + (s.left[(size_t) q] - s.left[(size_t) p]) * frac;
    wet1 = s.right[(size_t) p] + (s.right[(size_t) q] - s.right[(size_t) p]) * frac;
}

// sweep is frames::sweepSeconds, the factor of the delay before the LFO;
// increment is frames::phaseIncrement. Kept out of line like
// the engine's own entry point, so both pay the same call.
[[gnu::noinline]] inline void process (VibratoState& s, float* ch0, float* ch1, int n,
                                       float increment, float sweep, float fs, float mix, float gain)
{
    writeBlock (s, ch0, ch1, n);

    for (int i = 0; i < n; ++i)
    {
        const float lfo = nextLfo (s, increment);

        float wet0, wet1;
        readDelayed (s, sweep * lfo * fs, n, i, wet0, wet1);

        ch0[i] = ((1.0f - mix) * ch0[i] + wet0 * mix) * gain;
        ch1[i] = ((1.0f - mix) * ch1[i] + wet1 * mix) * gain;
    }
}

struct Ramps
{
    PlainLinearRamp rate, depth, mix, gain;
};

// process() with every value ramping: rate and depth step once per frame,
// dry/wet and gain once per channel, as the engine's smoothers do.
[[gnu::noinline]] inline void processRamping (VibratoState& s, Ramps& ramps, float* ch0, float* ch1, int n,
                                              float fs, float rateMin, float maxDelayMs)
{
    writeBlock (s, ch0, ch1, n);

    for (int i = 0; i < n; ++i)
    {
        const float rate = ramps.rate.next();
        const float depth = ramps.depth.next();
        const float lfo = nextLfo (s, frames::phaseIncrement (rate, fs));

        const float sweep = frames::sweepSeconds (depth, rateMin, rate, maxDelayMs);
        float wet0, wet1;
        readDelayed (s, sweep * lfo * fs, n, i, wet0, wet1);

        const float mix0 = ramps.mix.next();
        const float mix1 = ramps.mix.next();
        const float gain0 = ramps.gain.next();
        const float gain1 = ramps.gain.next();
        ch0[i] = ((1.0f - mix0) * ch0[i] + wet0 * mix0) * gain0;
        ch1[i] = ((1.0f - mix1) * ch1[i] + wet1 * mix1) * gain1;
    }
}
} // namespace minimal
