#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELTRANO_FOUR_FRAMES 1
#else
#define VELTRANO_FOUR_FRAMES 0
#endif

// A lane operation is a single instruction or two; a call left standing would
// cost more than the operation. The frame arithmetic (FrameArithmetic.h)
// relies on every one of them disappearing into it.
#if defined(__GNUC__) || defined(__clang__)
#define VELTRANO_LANE_INLINE __attribute__ ((always_inline)) inline
#else
#define VELTRANO_LANE_INLINE inline
#endif

// The lane types the frame arithmetic is written over: what it needs of
// frames side by side, one frame per lane. Each has
//   Floats, Ints                  a float and an int per lane
//   width, alignment              lanes, and the bytes a whole vector aligns to
//   floats (x), ints (x)          x in every lane
//   countFrom (first)             first, first + 1, ... across the lanes
//   add, sub, mul                 per lane, rounded as single floats (Ints: add, sub)
//   bitAnd (a, b)                 Ints, bit by bit
//   above, atLeast, below         per-lane comparisons giving a mask; atLeast
//                                 is false for NaN, as >= is
//   keep (mask, x)                x where the mask is set, zero elsewhere
//   select (mask, a, b)           a where the mask is set, b elsewhere
//   magnitude (x)                 x with its sign bit cleared
//   truncate (x), toFloats (n)    float to int towards zero, and back
//   load, store                   unaligned; loadAligned, storeAligned
//   tablePairs (entries, k, a, b) entries[k] and entries[k + 1] per lane
//   ringPairs (left, right, index, entries, lq, lp, rq, rp)
//                                 each ring's floats at index[n] and index[n] + 1
// The wide kernels add an eight-lane type built for AVX2
// (WideFrameKernels.cpp).
namespace frames
{
// One frame at a time. A mask is a bool, so the masked operations are the
// plain conditionals they stand for.
struct ScalarLanes
{
    using Floats = float;
    using Ints = int;

    static constexpr int width = 1;
    static constexpr int alignment = alignof (float);

    static VELTRANO_LANE_INLINE Floats floats (float x) noexcept { return x; }
    static VELTRANO_LANE_INLINE Ints ints (int x) noexcept { return x; }
    static VELTRANO_LANE_INLINE Ints countFrom (int first) noexcept { return first; }

    static VELTRANO_LANE_INLINE Floats add (Floats a, Floats b) noexcept { return a + b; }
    static VELTRANO_LANE_INLINE Floats sub (Floats a, Floats b) noexcept { return a - b; }
    static VELTRANO_LANE_INLINE Floats mul (Floats a, Floats b) noexcept { return a * b; }
    static VELTRANO_LANE_INLINE Ints add (Ints a, Ints b) noexcept { return a + b; }
    static VELTRANO_LANE_INLINE Ints sub (Ints a, Ints b) noexcept { return a - b; }
    static VELTRANO_LANE_INLINE Ints bitAnd (Ints a, Ints b) noexcept { return a & b; }

    static VELTRANO_LANE_INLINE bool above (Floats a, Floats b) noexcept { return a > b; }
    static VELTRANO_LANE_INLINE bool atLeast (Floats a, Floats b) noexcept { return a >= b; }
    static VELTRANO_LANE_INLINE bool above (Ints a, Ints b) noexcept { return a > b; }
    static VELTRANO_LANE_INLINE bool below (Ints a, Ints b) noexcept { return a < b; }

    static VELTRANO_LANE_INLINE Floats keep (bool mask, Floats x) noexcept { return mask ? x : 0.0f; }
    static VELTRANO_LANE_INLINE Ints keep (bool mask, Ints x) noexcept { return mask ? x : 0; }
    static VELTRANO_LANE_INLINE Floats select (bool mask, Floats a, Floats b) noexcept { return mask ? a : b; }
    static VELTRANO_LANE_INLINE Floats magnitude (Floats x) noexcept { return std::abs (x); }

    static VELTRANO_LANE_INLINE Ints truncate (Floats x) noexcept { return (int) x; }
    static VELTRANO_LANE_INLINE Floats toFloats (Ints n) noexcept { return (float) n; }

    static VELTRANO_LANE_INLINE Floats load (const float* p) noexcept { return *p; }
    static VELTRANO_LANE_INLINE Floats loadAligned (const float* p) noexcept { return *p; }
    static VELTRANO_LANE_INLINE void store (float* p, Floats x) noexcept { *p = x; }
    static VELTRANO_LANE_INLINE void storeAligned (float* p, Floats x) noexcept { *p = x; }
    static VELTRANO_LANE_INLINE void storeAligned (int* p, Ints n) noexcept { *p = n; }

    static VELTRANO_LANE_INLINE void tablePairs (const float* entries, Ints k, Floats& firsts, Floats& seconds) noexcept
    {
        firsts = entries[k];
        seconds = entries[k + 1];
    }

    static VELTRANO_LANE_INLINE void ringPairs (const float* left, const float* right, const int* index, int,
                                                Floats& leftFirsts, Floats& leftSeconds,
                                                Floats& rightFirsts, Floats& rightSeconds) noexcept
    {
        leftFirsts = left[index[0]];
        leftSeconds = left[index[0] + 1];
        rightFirsts = right[index[0]];
        rightSeconds = right[index[0] + 1];
    }
};

#if VELTRANO_FOUR_FRAMES
// Four frames at a time on SSE2. A mask has every bit of a lane set or none.
struct FourLanes
{
    using Floats = __m128;
    using Ints = __m128i;

    static constexpr int width = 4;
    static constexpr int alignment = 16;

    static VELTRANO_LANE_INLINE Floats floats (float x) noexcept { return _mm_set1_ps (x); }
    static VELTRANO_LANE_INLINE Ints ints (int x) noexcept { return _mm_set1_epi32 (x); }
    static VELTRANO_LANE_INLINE Ints countFrom (int first) noexcept
    {
        return _mm_add_epi32 (_mm_set1_epi32 (first), _mm_setr_epi32 (0, 1, 2, 3));
    }

    static VELTRANO_LANE_INLINE Floats add (Floats a, Floats b) noexcept { return _mm_add_ps (a, b); }
    static VELTRANO_LANE_INLINE Floats sub (Floats a, Floats b) noexcept { return _mm_sub_ps (a, b); }
    static VELTRANO_LANE_INLINE Floats mul (Floats a, Floats b) noexcept { return _mm_mul_ps (a, b); }
    static VELTRANO_LANE_INLINE Ints add (Ints a, Ints b) noexcept { return _mm_add_epi32 (a, b); }
    static VELTRANO_LANE_INLINE Ints sub (Ints a, Ints b) noexcept { return _mm_sub_epi32 (a, b); }
    static VELTRANO_LANE_INLINE Ints bitAnd (Ints a, Ints b) noexcept { return _mm_and_si128 (a, b); }

    static VELTRANO_LANE_INLINE Floats above (Floats a, Floats b) noexcept { return _mm_cmpgt_ps (a, b); }
    static VELTRANO_LANE_INLINE Floats atLeast (Floats a, Floats b) noexcept { return _mm_cmpge_ps (a, b); }
    static VELTRANO_LANE_INLINE Ints above (Ints a, Ints b) noexcept { return _mm_cmpgt_epi32 (a, b); }
    static VELTRANO_LANE_INLINE Ints below (Ints a, Ints b) noexcept { return _mm_cmplt_epi32 (a, b); }

    static VELTRANO_LANE_INLINE Floats keep (Floats mask, Floats x) noexcept { return _mm_and_ps (x, mask); }
    static VELTRANO_LANE_INLINE Ints keep (Ints mask, Ints x) noexcept { return _mm_and_si128 (mask, x); }
    static VELTRANO_LANE_INLINE Floats select (Floats mask, Floats a, Floats b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }
    static VELTRANO_LANE_INLINE Floats magnitude (Floats x) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), x); }

    static VELTRANO_LANE_INLINE Ints truncate (Floats x) noexcept { return _mm_cvttps_epi32 (x); }
    static VELTRANO_LANE_INLINE Floats toFloats (Ints n) noexcept { return _mm_cvtepi32_ps (n); }

    static VELTRANO_LANE_INLINE Floats load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static VELTRANO_LANE_INLINE Floats loadAligned (const float* p) noexcept { return _mm_load_ps (p); }
    static VELTRANO_LANE_INLINE void store (float* p, Floats x) noexcept { _mm_storeu_ps (p, x); }
    static VELTRANO_LANE_INLINE void storeAligned (float* p, Floats x) noexcept { _mm_store_ps (p, x); }
    static VELTRANO_LANE_INLINE void storeAligned (int* p, Ints n) noexcept { _mm_store_si128 ((__m128i*) p, n); }

    // Where the pair of floats at index starts, for the 8-byte loads below. The
    // loads have no alignment requirement; going through void says so.
    static VELTRANO_LANE_INLINE const __m64* pairAt (const float* base, int index) noexcept
    {
        return static_cast<const __m64*> (static_cast<const void*> (base + index));
    }

    // The floats at index[n] and index[n] + 1 for four indices: the first of
    // each pair in firsts, the second in seconds. One 8-byte load per pair.
    static VELTRANO_LANE_INLINE void loadPairs (const float* base, const int* index, Floats& firsts, Floats& seconds) noexcept
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 ab = _mm_loadh_pi (_mm_loadl_pi (zero, pairAt (base, index[0])), pairAt (base, index[1]));
        const __m128 cd = _mm_loadh_pi (_mm_loadl_pi (zero, pairAt (base, index[2])), pairAt (base, index[3]));
        firsts = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0));
        seconds = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (3, 1, 3, 1));
    }

    static VELTRANO_LANE_INLINE void tablePairs (const float* entries, Ints k, Floats& firsts, Floats& seconds) noexcept
    {
        alignas (alignment) int ks[width];
        storeAligned (ks, k);
        loadPairs (entries, ks, firsts, seconds);
    }

    static VELTRANO_LANE_INLINE void ringPairs (const float* left, const float* right, const int* index, int,
                                                Floats& leftFirsts, Floats& leftSeconds,
                                                Floats& rightFirsts, Floats& rightSeconds) noexcept
    {
        loadPairs (left, index, leftFirsts, leftSeconds);
        loadPairs (right, index, rightFirsts, rightSeconds);
    }
};
#endif
} // namespace frames
