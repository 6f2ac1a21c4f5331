#pragma once

// The vibrato as fast as this CPU does it without caring for the bits: AVX2
// with fused multiply-adds, single precision throughout, the phases a group's
// step apart, the sine as a short polynomial instead of a table, a ring whose
// length is a power of two so that a mask wraps every read, and the ring's
// pairs read as a window where eight frames' reads fit in one and by scalar
// loads where they do not (gathers are slower on the CPUs it was measured
// on). Steady settings only. Its output differs from the engine's in the
// last bits (the phases, the sine and the fused roundings), so it is no
// product code: it is the floor the engine's figures are held against.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELTRANO_YARDSTICK 1
#else
#define VELTRANO_YARDSTICK 0
#endif

namespace yardstick
{
struct VibratoState
{
    // A ring of at least minimumLength samples.
    explicit VibratoState (int minimumLength)
    {
        while (length < minimumLength)
            length *= 2;
        // A copy of the first samples after the last, for windows and pairs
        // that run past the end.
        left.assign ((size_t) (length + 16), 0.0f);
        right.assign ((size_t) (length + 16), 0.0f);
    }

    int length = 1;
    std::vector<float> left, right;
    int writePosition = 0;
    double phase = 0.0;
};

#if VELTRANO_YARDSTICK
#define VELTRANO_YARDSTICK_AVX2 __attribute__ ((target ("avx2,fma"), always_inline)) inline

// sin (2 pi phase) for phases 0 to 1, to a few parts in a million: folded
// into a quarter cycle either side of 0 (sin (pi - a) = sin a), then an odd
// polynomial of degree seven fitted to the sine over it.
VELTRANO_YARDSTICK_AVX2 __m256 sineOfCycles (__m256 phase)
{
    __m256 t = _mm256_sub_ps (phase, _mm256_round_ps (phase, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    t = _mm256_max_ps (_mm256_min_ps (t, _mm256_sub_ps (_mm256_set1_ps (0.5f), t)),
                       _mm256_sub_ps (_mm256_set1_ps (-0.5f), t));
    const __m256 a = _mm256_mul_ps (t, _mm256_set1_ps (6.2831853f));
    const __m256 a2 = _mm256_mul_ps (a, a);
    __m256 p = _mm256_set1_ps (-1.8363654e-4f);
    p = _mm256_fmadd_ps (p, a2, _mm256_set1_ps (8.3063499e-3f));
    p = _mm256_fmadd_ps (p, a2, _mm256_set1_ps (-1.6664824e-1f));
    p = _mm256_fmadd_ps (p, a2, _mm256_set1_ps (9.9999660e-1f));
    return _mm256_mul_ps (p, a);
}

// ring[index[n]] and ring[index[n] + 1] for eight indices.
VELTRANO_YARDSTICK_AVX2 void ringPairs (const float* ring, const int* index, __m256& firsts, __m256& seconds)
{
    const auto two = [ring](int a, int b) __attribute__ ((target ("avx2,fma")))
    {
        return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), (const __m64*) (const void*) (ring + a)),
                             (const __m64*) (const void*) (ring + b));
    };
    const __m256 x = _mm256_set_m128 (two (index[4], index[5]), two (index[0], index[1]));
    const __m256 y = _mm256_set_m128 (two (index[6], index[7]), two (index[2], index[3]));
    firsts = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (2, 0, 2, 0));
    seconds = _mm256_shuffle_ps (x, y, _MM_SHUFFLE (3, 1, 3, 1));
}

// n a multiple of eight. increment in cycles per sample, sweep in seconds
// per unit of LFO (the engine's frames::sweepSeconds).
[[gnu::target ("avx2,fma"), gnu::noinline]] inline void process (VibratoState& s, float* ch0, float* ch1, int n,
                                                                 double increment, float sweep, float fs,
                                                                 float mix, float gain)
{
    const int mask = s.length - 1;
    const int first = std::min (n, s.length - s.writePosition);
    std::memcpy (s.left.data() + s.writePosition, ch0, sizeof (float) * (size_t) first);
    std::memcpy (s.right.data() + s.writePosition, ch1, sizeof (float) * (size_t) first);
    std::memcpy (s.left.data(), ch0 + first, sizeof (float) * (size_t) (n - first));
    std::memcpy (s.right.data(), ch1 + first, sizeof (float) * (size_t) (n - first));
    // The copy of the first samples after the last.
    std::memcpy (s.left.data() + s.length, s.left.data(), sizeof (float) * 16);
    std::memcpy (s.right.data() + s.length, s.right.data(), sizeof (float) * 16);
    const int newest = s.writePosition; // where block sample 0 went
    s.writePosition = (s.writePosition + n) & mask;

    const __m256i laneInts = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 delayScale = _mm256_set1_ps (0.5f * sweep * fs);
    const __m256 dryGain = _mm256_set1_ps ((1.0f - mix) * gain), wetGain = _mm256_set1_ps (mix * gain);
    const __m256 groupStep = _mm256_set1_ps ((float) (8.0 * increment));
    const __m256i ringMask = _mm256_set1_epi32 (mask);

    // Positions for a pass of groups first, then their reads: a group's
    // indices are read back long after they were stored, not while the
    // store is still on its way.
    constexpr int groups = 8;
    alignas (32) int older[groups][8];
    __m256 fracs[groups];

    // The phases in single precision, a group's step added to the last
    // group's: over a block that drifts by a few millionths of a cycle. Whole
    // cycles are dropped as they pass; the block starts from the phase kept
    // in double.
    const float start = (float) s.phase;
    __m256 phase = _mm256_setr_ps (start, start, start, start, start, start, start, start);
    phase = _mm256_add_ps (phase, _mm256_mul_ps (_mm256_setr_ps (1, 2, 3, 4, 5, 6, 7, 8),
                                                 _mm256_set1_ps ((float) increment)));

    for (int pass = 0; pass < n; pass += 8 * groups)
    {
        const int count = std::min (groups, (n - pass) / 8);
        for (int g = 0; g < count; ++g)
        {
            const int i = pass + 8 * g;
            phase = _mm256_sub_ps (phase, _mm256_floor_ps (phase));

            // (sine + 1) / 2 * sweep * fs in one multiply-add.
            const __m256 delay = _mm256_fmadd_ps (sineOfCycles (phase), delayScale, delayScale);
            const __m256i whole = _mm256_cvttps_epi32 (delay);
            fracs[g] = _mm256_sub_ps (delay, _mm256_cvtepi32_ps (whole));
            const __m256i newer = _mm256_sub_epi32 (_mm256_add_epi32 (_mm256_set1_epi32 (newest + i), laneInts), whole);
            _mm256_store_si256 ((__m256i*) older[g],
                                _mm256_and_si256 (_mm256_sub_epi32 (newer, _mm256_set1_epi32 (1)), ringMask));
            phase = _mm256_add_ps (phase, groupStep);
        }

        for (int g = 0; g < count; ++g)
        {
            const int i = pass + 8 * g;
            __m256 lq, lp, rq, rp;
            const int origin = std::min (older[g][0], older[g][7]);
            const __m256i offset = _mm256_sub_epi32 (_mm256_load_si256 ((const __m256i*) older[g]), _mm256_set1_epi32 (origin));
            if (_mm256_testz_si256 (offset, _mm256_set1_epi32 (~7)))
            {
                lq = _mm256_permutevar8x32_ps (_mm256_loadu_ps (s.left.data() + origin), offset);
                lp = _mm256_permutevar8x32_ps (_mm256_loadu_ps (s.left.data() + origin + 1), offset);
                rq = _mm256_permutevar8x32_ps (_mm256_loadu_ps (s.right.data() + origin), offset);
                rp = _mm256_permutevar8x32_ps (_mm256_loadu_ps (s.right.data() + origin + 1), offset);
            }
            else
            {
                ringPairs (s.left.data(), older[g], lq, lp);
                ringPairs (s.right.data(), older[g], rq, rp);
            }
            const __m256 wet0 = _mm256_fmadd_ps (_mm256_sub_ps (lq, lp), fracs[g], lp);
            const __m256 wet1 = _mm256_fmadd_ps (_mm256_sub_ps (rq, rp), fracs[g], rp);

            const __m256 dry0 = _mm256_loadu_ps (ch0 + i), dry1 = _mm256_loadu_ps (ch1 + i);
            _mm256_storeu_ps (ch0 + i, _mm256_fmadd_ps (dry0, dryGain, _mm256_mul_ps (wet0, wetGain)));
            _mm256_storeu_ps (ch1 + i, _mm256_fmadd_ps (dry1, dryGain, _mm256_mul_ps (wet1, wetGain)));
        }
    }

    s.phase += increment * n;
    s.phase -= std::floor (s.phase);
}
#endif
} // namespace yardstick
