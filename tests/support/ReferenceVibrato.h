#pragma once

// A deliberately naive second implementation of the vibrato, written straight
// from the engine's documented arithmetic: one pass per block, rings of a
// fixed length, no chunking, no clamping, no shared code with the plug-in
// (its plain ramp, which the benchmarks' minimal loops share, is no part of
// the plug-in).
// Tests compare the plug-in against it bit for bit, so any reordering of
// floating-point operations in the real engine shows up as a failure.

#include "../../dsp/PlainLinearRamp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace reference
{
// The framework's linear ramp, written out plainly (PlainLinearRamp.h).
using LinearRamp = PlainLinearRamp;

struct Parameters
{
    float shape = 0.0f, rate = 0.1f, depth = 0.0f, dryWet = 100.0f, volume = 0.0f;
};

// Plain values from the host's normalised 0..1 values.
// Sine and power in single precision, correctly rounded: computed in double
// and rounded once, so they do not depend on the C library's sinf and powf.
inline float sinSingle (float x) { return (float) std::sin ((double) x); }
inline float powSingle (float x, float y) { return (float) std::pow ((double) x, (double) y); }

inline float rateFromNormalised (float x) { return powSingle (x, 5.0f) * (10000.0f - 0.1f) + 0.1f; }
// The host's 0..1 value for a rate in hertz, as a host that knows the rate's
// curve (exponent 5 over 0.1 to 10000 Hz) works it out.
inline float normalisedFromRate (float hz) { return powSingle ((hz - 0.1f) / (10000.0f - 0.1f), 0.2f); }
inline float linearFromNormalised (float x, float start, float end) { return (end - start) * x + start; }

// The documented LFO shapes and dry/wet mix, one value at a time: the
// Vibrato below reads through them, and the frame arithmetic's tests hold the
// plug-in's vectorised forms against them.
constexpr int sineTableSize = 4096;

struct SineTable
{
    float entries[sineTableSize];

    SineTable()
    {
        for (int i = 0; i < sineTableSize; ++i)
            entries[i] = sinSingle ((float) i * 6.2831855f / (float) sineTableSize);
    }
};

// The table's sine at a phase in cycles, mapped to 0..1. A phase whose index
// falls outside the table has no answer: outside is set and entry 0 is read.
inline float sineUnipolar (const SineTable& table, float phase, bool& outside)
{
    const float pos = (float) sineTableSize * phase;
    int k = (int) pos;
    const float frac = pos - (float) k;
    if (k == sineTableSize)
        k = 0;
    if (k < 0 || k > sineTableSize - 1)
    {
        outside = true;
        k = 0;
    }
    const int next = k + 1 == sineTableSize ? 0 : k + 1;
    const float s = table.entries[k] + (table.entries[next] - table.entries[k]) * frac;
    return (s + 1.0f) * 0.5f;
}

// A triangle in phase with the sine: 0.5 rising at phase 0, 1 at 0.25.
inline float triangleUnipolar (float phase)
{
    float p = phase + 0.75f;
    if (p > 1.0f)
        p -= 1.0f;
    return std::fabs (2.0f * p - 1.0f);
}

inline float mixDryWet (float dry, float wet, float mix) { return (1.0f - mix) * dry + wet * mix; }

// The LFO's step per sample, in cycles, and the delay per unit of LFO, in
// seconds.
inline float phaseIncrement (float rate, float fs) { return 1.0f / (fs / rate); }
inline float sweepSeconds (float depth, float rateMin, float rate, float maxDelayMs)
{
    return depth * (rateMin / rate) * maxDelayMs * 0.001f;
}

class Vibrato
{
public:
    Vibrato() : Vibrato (1000000) {}

    explicit Vibrato (int ringLength)
        : ringL (ringLength, 0.0f), ringR (ringLength, 0.0f), length (ringLength)
    {
    }

    // Preparing starts from silent rings: nothing from before a restart is
    // heard after it.
    void prepare (double rate)
    {
        std::fill (ringL.begin(), ringL.end(), 0.0f);
        std::fill (ringR.begin(), ringR.end(), 0.0f);
        sampleRate = rate;
        smoothedRate.reset (rate, 0.1);
        smoothedDepth.reset (rate, 0.1);
        smoothedDryWet.reset (rate, 0.01);
        smoothedGain.reset (rate, 0.01);
    }

    // A host's reset: the rings cleared, everything else running on.
    void clear()
    {
        std::fill (ringL.begin(), ringL.end(), 0.0f);
        std::fill (ringR.begin(), ringR.end(), 0.0f);
    }

    void process (float* ch0, float* ch1, int n, const Parameters& p)
    {
        smoothedRate.setTarget (p.rate);
        smoothedDepth.setTarget (p.depth * 0.01f);
        smoothedDryWet.setTarget (p.dryWet * 0.01f);
        smoothedGain.setTarget (p.volume > -200.0f ? powSingle (10.0f, p.volume / 20.0f) : 0.0f);

        write (ringL, writeL, ch0, n);
        write (ringR, writeR, ch1, n);

        const float fs = (float) (int) sampleRate;
        const float rateMin = 0.1f;
        const float maxDelayMs = 5000.0f;

        for (int i = 0; i < n; ++i)
        {
            const float dry0 = ch0[i], dry1 = ch1[i];
            const float r = smoothedRate.next();

            phase += phaseIncrement (r, fs);
            if (phase > 1.0f)
                phase -= 1.0f;

            const float lfo = p.shape < 0.5f ? sineUnipolar (table, phase, leftRing) : triangleUnipolar (phase);
            const float depthNow = smoothedDepth.next();
            const float d = sweepSeconds (depthNow, rateMin, r, maxDelayMs) * lfo * fs;

            const float wet0 = read (ringL, writeL, i, d, n);
            const float wet1 = read (ringR, writeR, i, d, n);

            const float m0 = smoothedDryWet.next();
            const float y0 = mixDryWet (dry0, wet0, m0);
            const float m1 = smoothedDryWet.next();
            const float y1 = mixDryWet (dry1, wet1, m1);

            const float g0 = smoothedGain.next();
            const float out0 = y0 * g0;
            const float g1 = smoothedGain.next();
            const float out1 = y1 * g1;

            ch0[i] = out0;
            ch1[i] = out1;
        }
    }

    float getPhase() const { return phase; }

    // True once any read fell outside the rings or the table: the output is
    // then no yardstick for anything.
    bool leftTheRing() const { return leftRing; }

private:
    void write (std::vector<float>& ring, int& pos, const float* src, int n)
    {
        for (int j = 0; j < n; ++j)
        {
            ring[(size_t) pos] = src[j];
            if (++pos == length)
                pos = 0;
        }
    }

    float read (const std::vector<float>& ring, int pos, int i, float d, int n)
    {
        const int k = (int) d;
        const float frac = d - (float) k;
        int p = pos - k - n + i;
        int q = p - 1;
        if (p < 0) p += length;
        if (q < 0) q += length;
        if (p < 0 || q < 0 || p >= length || q >= length)
        {
            // The documented arithmetic has no answer here; say so instead of
            // reading outside the ring.
            leftRing = true;
            p = q = 0;
        }
        return ring[(size_t) p] + (ring[(size_t) q] - ring[(size_t) p]) * frac;
    }

    LinearRamp smoothedRate { 0.1f }, smoothedDepth { 0.0f }, smoothedDryWet { 1.0f }, smoothedGain { 0.0f };
    std::vector<float> ringL, ringR;
    int writeL = 0, writeR = 0, length;
    float phase = 0.0f;
    bool leftRing = false;
    SineTable table;
    double sampleRate = 0.0;
};
} // namespace reference
