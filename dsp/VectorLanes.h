// Frames side by side in the compilers' vector types, as many as lanes says:
// the lane operations the frame arithmetic needs (FrameLanes.h lists them)
// apart from the pair loads, which each width supplies. The operators become
// the single-precision instructions of the instruction set that the function
// using them is built for, so the same text serves four lanes on SSE2 and
// eight on AVX2. IEEE arithmetic lane by lane, with no contraction: the same
// bits as one frame at a time, whose lane type shares the plain operators.
//
// Deliberately without an include guard, like FrameArithmetic.h: included
// inside namespace frames by FrameLanes.h, and again inside the AVX2 region of
// WideFrameKernels.cpp. Needs VELTRANO_LANE_INLINE.

// The operators that read the same for one frame and for vectors of frames.
template <typename FloatType, typename IntType>
struct LaneOperators
{
    static VELTRANO_LANE_INLINE FloatType add (FloatType a, FloatType b) noexcept { return a + b; }
    static VELTRANO_LANE_INLINE FloatType sub (FloatType a, FloatType b) noexcept { return a - b; }
    static VELTRANO_LANE_INLINE FloatType mul (FloatType a, FloatType b) noexcept { return a * b; }
    static VELTRANO_LANE_INLINE FloatType div (FloatType a, FloatType b) noexcept { return a / b; }
    static VELTRANO_LANE_INLINE IntType add (IntType a, IntType b) noexcept { return a + b; }
    static VELTRANO_LANE_INLINE IntType sub (IntType a, IntType b) noexcept { return a - b; }
    static VELTRANO_LANE_INLINE IntType bitAnd (IntType a, IntType b) noexcept { return a & b; }
};

// The vector types of each width. GCC drops a vector size that depends on a
// template parameter, so each width is spelled out.
template <int lanes>
struct VectorTypes;

template <>
struct VectorTypes<4>
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef int Ints __attribute__ ((vector_size (16)));
};

template <>
struct VectorTypes<8>
{
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef int Ints __attribute__ ((vector_size (32)));
};

template <int lanes>
struct VectorLanes : LaneOperators<typename VectorTypes<lanes>::Floats, typename VectorTypes<lanes>::Ints>
{
    using Floats = typename VectorTypes<lanes>::Floats;
    using Ints = typename VectorTypes<lanes>::Ints;

    static constexpr int width = lanes;
    static constexpr int alignment = 4 * lanes;

    // A scalar in an operation with a vector stands for itself in every lane;
    // taking away zero leaves every float as it is, -0 included.
    static VELTRANO_LANE_INLINE Floats floats (float x) noexcept { return x - Floats {}; }
    static VELTRANO_LANE_INLINE Ints ints (int x) noexcept { return x + Ints {}; }
    static VELTRANO_LANE_INLINE Ints countFrom (int first) noexcept
    {
        static constexpr int laneNumbers[] { 0, 1, 2, 3, 4, 5, 6, 7 };
        static_assert (sizeof (laneNumbers) >= sizeof (Ints), "a number for every lane");
        Ints numbers;
        __builtin_memcpy (&numbers, laneNumbers, sizeof (numbers));
        return first + numbers;
    }

    // A comparison gives every bit of a lane set, or none; NaN compares false.
    static VELTRANO_LANE_INLINE Ints above (Floats a, Floats b) noexcept { return a > b; }
    static VELTRANO_LANE_INLINE Ints atLeast (Floats a, Floats b) noexcept { return a >= b; }
    static VELTRANO_LANE_INLINE Ints above (Ints a, Ints b) noexcept { return a > b; }
    static VELTRANO_LANE_INLINE Ints below (Ints a, Ints b) noexcept { return a < b; }

    // Casts between vector types of one size keep the bits.
    static VELTRANO_LANE_INLINE Floats keep (Ints mask, Floats x) noexcept { return (Floats) (mask & (Ints) x); }
    static VELTRANO_LANE_INLINE Ints keep (Ints mask, Ints x) noexcept { return mask & x; }
    static VELTRANO_LANE_INLINE Floats select (Ints mask, Floats a, Floats b) noexcept
    {
        return mask ? a : b;
    }
    static VELTRANO_LANE_INLINE Floats magnitude (Floats x) noexcept { return (Floats) ((Ints) x & ints (0x7fffffff)); }

    static VELTRANO_LANE_INLINE Ints truncate (Floats x) noexcept { return __builtin_convertvector(x, Ints); }
    static VELTRANO_LANE_INLINE Floats toFloats (Ints n) noexcept { return __builtin_convertvector(n, Floats); }

    // Through memcpy, which aliases anything; the aligned forms tell the
    // compiler what the caller guarantees.
    static VELTRANO_LANE_INLINE Floats load (const float* p) noexcept
    {
        Floats x;
        __builtin_memcpy (&x, p, sizeof (x));
        return x;
    }
    static VELTRANO_LANE_INLINE Floats loadAligned (const float* p) noexcept
    {
        return load (static_cast<const float*> (__builtin_assume_aligned (p, alignment)));
    }
    static VELTRANO_LANE_INLINE Ints loadAligned (const int* p) noexcept
    {
        Ints n;
        __builtin_memcpy (&n, __builtin_assume_aligned (p, alignment), sizeof (n));
        return n;
    }
    static VELTRANO_LANE_INLINE void store (float* p, Floats x) noexcept { __builtin_memcpy (p, &x, sizeof (x)); }
    static VELTRANO_LANE_INLINE void storeAligned (float* p, Floats x) noexcept
    {
        store (static_cast<float*> (__builtin_assume_aligned (p, alignment)), x);
    }
    static VELTRANO_LANE_INLINE void storeAligned (int* p, Ints n) noexcept
    {
        __builtin_memcpy (__builtin_assume_aligned (p, alignment), &n, sizeof (n));
    }
};
