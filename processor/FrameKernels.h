#pragma once

#include "processor/BatchSmoother.h"
#include "processor/EngineFunctions.h"
#include "processor/FrameBatches.h"
#include "processor/MyWavetable.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELTRANO_FOUR_FRAMES 1
#else
#define VELTRANO_FOUR_FRAMES 0
#endif

// The vibrato's per-frame arithmetic once the smoothers have given their
// values: LFO, delay, two interpolated ring reads, mix and gain. One frame at
// a time, and four at a time on SSE2 with the same operations in the same
// order, so both give the same bits. Plain functions on plain data: the
// engine, the wide kernels and the tests all drive them.
namespace frames
{
// Both rings share length and write position, so one index computation serves
// both channels. newest is the ring index of pass sample 0 at zero delay. Each
// ring holds a copy of its first sample after its last, so the sample after
// index q is always at q + 1.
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

// The smoothers' values for one ramp batch, in the order the frames use them:
// rate and depth once per frame, dry/wet and gain once per channel, left
// first.
struct RampValues
{
    float rates[rampBatch], depths[rampBatch], mixes[2 * rampBatch], gains[2 * rampBatch];
};

// The same values when each smoother's batch is a run (BatchSmoother::takeRun):
// frame f (from 0) has rate.at (f + 1) and depth.at (f + 1), and dry/wet and
// gain at 2f + 1 for the left channel and 2f + 2 for the right.
struct RampRuns
{
    BatchSmoother::Run rate, depth, mix, gain;

    bool anyLands() const noexcept { return rate.lands() || depth.lands() || mix.lands() || gain.lands(); }
};

// What every frame of a pass shares.
struct Pass
{
    const MyWavetable& table;
    StereoRingView rings;
    float sampleRate; // whole hertz, as the engine's fs
    float delayLimit; // no reachable delay exceeds it
    float* left;
    float* right;
};

// One frame's smoothed values: the sweep (delay per unit of LFO, in seconds)
// and each channel's dry/wet and gain.
struct FrameValues
{
    float sweep, mix0, mix1, gain0, gain1;
};

template <bool useSine>
inline float lfoAt (const MyWavetable& table, float phase) noexcept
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
inline float pinDelay (float delaySamples, float limit) noexcept
{
    if (! (delaySamples >= -limit))
        delaySamples = 0.0f;
    if (delaySamples > limit)
        delaySamples = limit;
    return delaySamples;
}

template <bool useSine>
inline void renderFrame (const Pass& pass, float phase, const FrameValues& v, int i) noexcept
{
    const float dry0 = pass.left[i];
    const float dry1 = pass.right[i];

    const float lfo = lfoAt<useSine> (pass.table, phase);
    const float delaySamples = pinDelay (v.sweep * lfo * pass.sampleRate, pass.delayLimit);

    float wet0, wet1;
    pass.rings.read (i, delaySamples, wet0, wet1);

    pass.left[i] = mixDryWet (dry0, wet0, v.mix0) * v.gain0;
    pass.right[i] = mixDryWet (dry1, wet1, v.mix1) * v.gain1;
}

#if VELTRANO_FOUR_FRAMES
// Where the pair of floats at index starts, for the 8-byte loads below. The
// loads have no alignment requirement; going through void says so.
inline const __m64* pairAt (const float* base, int index) noexcept
{
    return static_cast<const __m64*> (static_cast<const void*> (base + index));
}

// The floats at index[n] and index[n] + 1 for four indices: the first of each
// pair in firsts, the second in seconds. One 8-byte load per pair.
inline void loadPairs (const float* base, const int* index, __m128& firsts, __m128& seconds) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 ab = _mm_loadh_pi (_mm_loadl_pi (zero, pairAt (base, index[0])), pairAt (base, index[1]));
    const __m128 cd = _mm_loadh_pi (_mm_loadl_pi (zero, pairAt (base, index[2])), pairAt (base, index[3]));
    firsts = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0));
    seconds = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (3, 1, 3, 1));
}

// FrameValues of four frames, one frame per lane.
struct FourFrameValues
{
    __m128 sweep, mix0, mix1, gain0, gain1;

    static FourFrameValues broadcast (const FrameValues& v) noexcept
    {
        return { _mm_set1_ps (v.sweep), _mm_set1_ps (v.mix0), _mm_set1_ps (v.mix1),
                 _mm_set1_ps (v.gain0), _mm_set1_ps (v.gain1) };
    }

    // Dry/wet and gain come interleaved, left then right per frame.
    static FourFrameValues load (const float* sweeps, const float* mixes, const float* gains) noexcept
    {
        const __m128 mixesA = _mm_loadu_ps (mixes);
        const __m128 mixesB = _mm_loadu_ps (mixes + 4);
        const __m128 gainsA = _mm_loadu_ps (gains);
        const __m128 gainsB = _mm_loadu_ps (gains + 4);
        return { _mm_loadu_ps (sweeps),
                 _mm_shuffle_ps (mixesA, mixesB, _MM_SHUFFLE (2, 0, 2, 0)),
                 _mm_shuffle_ps (mixesA, mixesB, _MM_SHUFFLE (3, 1, 3, 1)),
                 _mm_shuffle_ps (gainsA, gainsB, _MM_SHUFFLE (2, 0, 2, 0)),
                 _mm_shuffle_ps (gainsA, gainsB, _MM_SHUFFLE (3, 1, 3, 1)) };
    }
};

// Frames i to i + 3 given their phases.
template <bool useSine>
inline void renderFourFrames (const Pass& pass, const float* phases, const FourFrameValues& v, int i) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 phase = _mm_loadu_ps (phases);
    __m128 lfo;

    if constexpr (useSine)
    {
        const __m128 position = _mm_mul_ps (_mm_set1_ps ((float) MyWavetable::size), phase);
        const __m128i index = _mm_cvttps_epi32 (position);
        const __m128 frac = _mm_sub_ps (position, _mm_cvtepi32_ps (index));

        alignas (16) int ks[4];
        _mm_store_si128 ((__m128i*) ks, _mm_and_si128 (index, _mm_set1_epi32 (MyWavetable::mask)));

        // Entry k + 1 follows entry k even at the end of the table.
        __m128 a, b;
        loadPairs (pass.table.getEntries(), ks, a, b);

        const __m128 sine = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), frac));
        lfo = _mm_mul_ps (_mm_add_ps (sine, one), _mm_set1_ps (0.5f));
    }
    else
    {
        __m128 p = _mm_add_ps (phase, _mm_set1_ps (0.75f));
        p = _mm_sub_ps (p, _mm_and_ps (_mm_cmpgt_ps (p, one), one));
        const __m128 centred = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f), p), one);
        lfo = _mm_andnot_ps (_mm_set1_ps (-0.0f), centred);
    }

    __m128 delay = _mm_mul_ps (_mm_mul_ps (v.sweep, lfo), _mm_set1_ps (pass.sampleRate));

    // pinDelay: NaN and anything below -limit become 0, above limit becomes limit.
    const __m128 limit = _mm_set1_ps (pass.delayLimit);
    delay = _mm_and_ps (delay, _mm_cmpge_ps (delay, _mm_sub_ps (_mm_setzero_ps(), limit)));
    const __m128 over = _mm_cmpgt_ps (delay, limit);
    delay = _mm_or_ps (_mm_and_ps (over, limit), _mm_andnot_ps (over, delay));

    const __m128i whole = _mm_cvttps_epi32 (delay);
    const __m128 frac = _mm_sub_ps (delay, _mm_cvtepi32_ps (whole));

    // Only the older sample's index q is needed: the sample after it is at
    // q + 1, wrap included.
    const auto& rings = pass.rings;
    const __m128i length = _mm_set1_epi32 (rings.length);
    const __m128i frame = _mm_add_epi32 (_mm_set1_epi32 (rings.newest + i), _mm_setr_epi32 (0, 1, 2, 3));
    __m128i q = _mm_sub_epi32 (_mm_sub_epi32 (frame, whole), _mm_set1_epi32 (1));
    q = _mm_add_epi32 (q, _mm_and_si128 (_mm_cmplt_epi32 (q, _mm_setzero_si128()), length));
    q = _mm_sub_epi32 (q, _mm_and_si128 (_mm_cmpgt_epi32 (q, _mm_set1_epi32 (rings.length - 1)), length));

    alignas (16) int qs[4];
    _mm_store_si128 ((__m128i*) qs, q);

    __m128 lq, lp, rq, rp;
    loadPairs (rings.left, qs, lq, lp);
    loadPairs (rings.right, qs, rq, rp);

    const __m128 wet0 = _mm_add_ps (lp, _mm_mul_ps (_mm_sub_ps (lq, lp), frac));
    const __m128 wet1 = _mm_add_ps (rp, _mm_mul_ps (_mm_sub_ps (rq, rp), frac));

    float* left = pass.left + i;
    float* right = pass.right + i;
    const __m128 dry0 = _mm_loadu_ps (left);
    const __m128 dry1 = _mm_loadu_ps (right);
    const __m128 y0 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, v.mix0), dry0), _mm_mul_ps (wet0, v.mix0));
    const __m128 y1 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, v.mix1), dry1), _mm_mul_ps (wet1, v.mix1));

    _mm_storeu_ps (left, _mm_mul_ps (y0, v.gain0));
    _mm_storeu_ps (right, _mm_mul_ps (y1, v.gain1));
}
#endif
} // namespace frames
