#pragma once

#include <cmath>

// The vector lanes need GCC's or clang's vector types.
#if (defined(__SSE2__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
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
//   add, sub, mul, div            per lane, rounded as single floats (Ints: add, sub)
//   bitAnd (a, b)                 Ints, bit by bit
//   above, atLeast, below         per-lane comparisons giving a mask; atLeast
//                                 is false for NaN, as >= is
//   keep (mask, x)                x where the mask is set, zero elsewhere
//   select (mask, a, b)           a where the mask is set, b elsewhere
//   magnitude (x)                 x with its sign bit cleared
//   truncate (x), toFloats (n)    float to int towards zero, and back
//   load, store                   unaligned; loadAligned (floats or ints), storeAligned
//   tablePairs (entries, k, a, b) entries[k] and entries[k + 1] per lane
//   ringPairs (left, right, index, entries, lq, lp, rq, rp)
//                                 each ring's floats at index[n] and index[n] + 1
// FourLanes here and the wide kernels' eight lanes for AVX2
// (WideFrameKernels.cpp) are VectorLanes (VectorLanes.h) with pair loads of
// their own.
namespace frames
{
#include "dsp/VectorLanes.h"

// One frame at a time. A mask is a bool, so the masked operations are the
// plain conditionals they stand for.
struct ScalarLanes : LaneOperators<float, int>
{
    using Floats = float;
    using Ints = int;

    static constexpr int width = 1;
    static constexpr int alignment = alignof (float);

    static VELTRANO_LANE_INLINE Floats floats (float x) noexcept { return x; }
    static VELTRANO_LANE_INLINE Ints ints (int x) noexcept { return x; }
    static VELTRANO_LANE_INLINE Ints countFrom (int first) noexcept { return first; }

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
    static VELTRANO_LANE_INLINE Ints loadAligned (const int* p) noexcept { return *p; }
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
// Four frames at a time on SSE2: the vector lanes, with pair loads of their
// own.
struct FourLanes : VectorLanes<4>
{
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
