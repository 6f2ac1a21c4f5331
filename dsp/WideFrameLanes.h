#pragma once

// The wide kernels' eight lanes, on which every source file of the AVX2
// kernels builds: the frame arithmetic for eight frames (EightFrames), the
// loads it needs, and the macros that build functions for AVX2. Only the
// kernels' sources include it.

#include "dsp/WideFrameKernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VELTRANO_WIDE_FRAMES 1
#else
#define VELTRANO_WIDE_FRAMES 0
#endif

#if VELTRANO_WIDE_FRAMES

#include <immintrin.h>

#include <algorithm>
#include <type_traits>
#include <utility>

// Only these functions are built for AVX2. FMA stays off: a fused multiply-add
// rounds once where the engine's arithmetic rounds twice.
#define VELTRANO_AVX2 __attribute__ ((target ("avx2")))
#define VELTRANO_AVX2_INLINE __attribute__ ((target ("avx2"), always_inline)) inline

// Every function defined between these is built for AVX2, as if it carried
// the attribute. The frame arithmetic's templates get it by being defined
// again in such a region: an attribute cannot be given to a template for one
// lane type only.
#if defined(__clang__)
#define VELTRANO_BEGIN_AVX2 _Pragma ("clang attribute push (__attribute__ ((target (\"avx2\"))), apply_to = function)")
#define VELTRANO_END_AVX2 _Pragma ("clang attribute pop")
#else
#define VELTRANO_BEGIN_AVX2 _Pragma ("GCC push_options") _Pragma ("GCC target (\"avx2\")")
#define VELTRANO_END_AVX2 _Pragma ("GCC pop_options")
#endif

namespace
{
static_assert (frames::groupLength == 8, "a group is one AVX2 register of floats");

struct EightFrameValues
{
    __m256 sweep, mix0, mix1, gain0, gain1;
};

// frames::FourLanes::loadPairs for eight indices. Frames 0, 1, 4, 5 fill one
// vector and 2, 3, 6, 7 the other, so that the in-lane shuffles leave them in
// order.
VELTRANO_AVX2_INLINE void loadEightPairs (const float* base, const int* index, __m256& firsts, __m256& seconds) noexcept
{
    const auto twoPairs = [base] (int first, int second) VELTRANO_AVX2 {
        return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), frames::FourLanes::pairAt (base, first)),
                             frames::FourLanes::pairAt (base, second));
    };
    const __m256 a = _mm256_set_m128 (twoPairs (index[4], index[5]), twoPairs (index[0], index[1]));
    const __m256 b = _mm256_set_m128 (twoPairs (index[6], index[7]), twoPairs (index[2], index[3]));
    firsts = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
    seconds = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
}

// The pairs from the eight entries at first, offset and nextOffset entries
// on per lane.
VELTRANO_AVX2_INLINE void loadTableWindow (const float* table, int first, __m256i offset, __m256i nextOffset,
                                           __m256& firsts, __m256& seconds) noexcept
{
    const __m256 window = _mm256_loadu_ps (table + first);
    firsts = _mm256_permutevar8x32_ps (window, offset);
    seconds = _mm256_permutevar8x32_ps (window, nextOffset);
}

// loadEightPairs from the sine table. The phase rises across a group, so a
// slow LFO reads all eight pairs from the eight entries at the first
// frame's index: one load and two permutes instead of eight loads. Any other
// group (a wrap, a fast LFO) fails the check and loads pair by pair.
VELTRANO_AVX2_INLINE void loadTablePairs (const float* table, __m256i index, __m256& firsts, __m256& seconds) noexcept
{
    const int first = _mm256_cvtsi256_si32 (index);
    const __m256i offset = _mm256_sub_epi32 (index, _mm256_set1_epi32 (first));
    const __m256i nextOffset = _mm256_add_epi32 (offset, _mm256_set1_epi32 (1));

    // Both offsets 0 to 7 in every lane, and all eight entries in the table.
    if (_mm256_testz_si256 (_mm256_or_si256 (offset, nextOffset), _mm256_set1_epi32 (~7))
        && first <= MyWavetable::size + 1 - 8)
    {
        loadTableWindow (table, first, offset, nextOffset, firsts, seconds);
        return;
    }

    alignas (32) int indices[8];
    _mm256_store_si256 ((__m256i*) indices, index);
    loadEightPairs (table, indices, firsts, seconds);
}

// loadEightPairs from both rings at the same indices. Eight frames of a
// short delay, or of one that moves by less than a sample a frame, read
// within eight samples of each other. Their pairs' first samples then lie
// among the eight from the lowest index and their second among the eight
// after it: two loads and two permutes a ring instead of eight loads. The
// window starts at the lower of the group's two ends, which covers indices
// running up or down; a group with any index outside it fails the check and
// loads pair by pair. entries is how many floats each ring holds.
VELTRANO_AVX2_INLINE void loadRingPairs (const float* left, const float* right, const int* index, int entries,
                                         __m256& leftFirsts, __m256& leftSeconds,
                                         __m256& rightFirsts, __m256& rightSeconds) noexcept
{
    const int origin = std::min (index[0], index[7]);
    const __m256i offset = _mm256_sub_epi32 (_mm256_load_si256 ((const __m256i*) index), _mm256_set1_epi32 (origin));

    // Every offset 0 to 7, and all nine samples in the ring.
    if (_mm256_testz_si256 (offset, _mm256_set1_epi32 (~7)) && origin >= 0 && origin <= entries - 9)
    {
        leftFirsts = _mm256_permutevar8x32_ps (_mm256_loadu_ps (left + origin), offset);
        leftSeconds = _mm256_permutevar8x32_ps (_mm256_loadu_ps (left + origin + 1), offset);
        rightFirsts = _mm256_permutevar8x32_ps (_mm256_loadu_ps (right + origin), offset);
        rightSeconds = _mm256_permutevar8x32_ps (_mm256_loadu_ps (right + origin + 1), offset);
        return;
    }

    loadEightPairs (left, index, leftFirsts, leftSeconds);
    loadEightPairs (right, index, rightFirsts, rightSeconds);
}

// Swaps the middle two 64-bit quarters, which puts the result of an in-lane
// shuffle of two vectors back in element order.
VELTRANO_AVX2_INLINE __m256 swapMiddleQuarters (__m256 x) noexcept
{
    return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (x), _MM_SHUFFLE (3, 1, 2, 0)));
}

// Even and odd elements of sixteen interleaved values.
VELTRANO_AVX2_INLINE void deinterleave (const float* values, __m256& even, __m256& odd) noexcept
{
    const __m256 a = _mm256_loadu_ps (values);
    const __m256 b = _mm256_loadu_ps (values + 8);
    even = swapMiddleQuarters (_mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
    odd = swapMiddleQuarters (_mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
}

VELTRANO_AVX2_INLINE float lastOf (__m256 x) noexcept
{
    return _mm_cvtss_f32 (_mm_permute_ps (_mm256_extractf128_ps (x, 1), _MM_SHUFFLE (3, 3, 3, 3)));
}

// Eight serial phase additions, gathered in a register. Eight scalar stores
// read back as one vector would wait for the stores to reach the cache: the
// store buffer forwards one store to a load, not eight.
template <typename Increments>
VELTRANO_AVX2_INLINE __m256 advanceEight (float& phase, Increments incrementAt) noexcept
{
    float p[8];
    for (int j = 0; j < 8; ++j)
        p[j] = frames::advancePhaseBy (phase, incrementAt (j));
    return _mm256_setr_ps (p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

// The vector lanes and the frame arithmetic once more, built for AVX2 (see
// FrameArithmetic.h).
VELTRANO_BEGIN_AVX2
namespace eightlanes
{
#include "dsp/VectorLanes.h"
#include "dsp/FrameArithmetic.h"
} // namespace eightlanes
VELTRANO_END_AVX2

// Eight frames at a time on AVX2: the vector lanes, with pair loads that keep
// their window fast paths.
struct EightLanes : eightlanes::VectorLanes<8>
{
    static VELTRANO_AVX2_INLINE void tablePairs (const float* entries, Ints k, Floats& firsts, Floats& seconds) noexcept
    {
        __m256 a, b;
        loadTablePairs (entries, (__m256i) k, a, b);
        firsts = a;
        seconds = b;
    }

    // tablePairs for indices proven to run up from the first by at most six
    // entries, with the eight entries from the first inside the table.
    static VELTRANO_AVX2_INLINE void tableWindowPairs (const float* entries, Ints k, Floats& firsts,
                                                       Floats& seconds) noexcept
    {
        const __m256i index = (__m256i) k;
        const int first = _mm256_cvtsi256_si32 (index);
        const __m256i offset = _mm256_sub_epi32 (index, _mm256_set1_epi32 (first));
        __m256 a, b;
        loadTableWindow (entries, first, offset, _mm256_add_epi32 (offset, _mm256_set1_epi32 (1)), a, b);
        firsts = a;
        seconds = b;
    }

    static VELTRANO_AVX2_INLINE void ringPairs (const float* left, const float* right, const int* index, int entries,
                                                Floats& leftFirsts, Floats& leftSeconds,
                                                Floats& rightFirsts, Floats& rightSeconds) noexcept
    {
        __m256 lq, lp, rq, rp;
        loadRingPairs (left, right, index, entries, lq, lp, rq, rp);
        leftFirsts = lq;
        leftSeconds = lp;
        rightFirsts = rq;
        rightSeconds = rp;
    }
};

using EightFrames = eightlanes::FrameArithmetic<EightLanes>;
} // namespace

#endif
