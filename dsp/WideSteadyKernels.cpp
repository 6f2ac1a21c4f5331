// The wide kernel for frames whose smoothed values are all constant, and the
// proofs that let most of its frames go without the per-group checks.

#include "dsp/WideFrameGroups.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace wideframes
{
Span steadyRingSpan (const frames::Pass& pass, float increment, float sweep, int begin, int end) noexcept
{
    // A group's sine positions span at most six entries when its phases
    // span under 6 / size; the phase moves by the increment rounded, hence
    // the margin (provenPhases checks the move itself).
    constexpr float groupEntries = (float) (MyWavetable::size * (frames::groupLength - 1));
    const bool slowLfo = increment > 0.0f && increment * groupEntries < 5.5f;

    // The LFO stays within 0 and 1 but for its last bit, so every delay lies
    // between 0 and sweep * fs, bar rounding that the factor covers: under
    // the limit no pin changes one, and none truncates to more than farthest
    // whole samples back (0 at no delay, where the bound is tight).
    const float longest = sweep * pass.sampleRate * (1.0f + 1.0f / 1048576.0f);
    if (! (slowLfo && sweep >= 0.0f && longest <= pass.delayLimit))
        return { begin, begin };
    const int farthest = (int) longest;

    // Frame i reads ring index newest + i - whole - 1 and the one after it.
    // That stays at 0 or above from frame farthest + 1 - newest on, and at
    // length - 1 or below (the one after it at the wrap copy) before frame
    // length + 1 - newest.
    const auto& rings = pass.rings;
    const int firstInside = std::max (begin, farthest + 1 - rings.newest);
    const int from = begin + (firstInside - begin + frames::groupLength - 1) / frames::groupLength * frames::groupLength;
    const int to = std::min (end, rings.length + 1 - rings.newest);
    if (to - from < frames::groupLength)
        return { begin, begin };
    return { from, from + (to - from) / frames::groupLength * frames::groupLength };
}

namespace
{
// Under the ceiling, a phase's sine index is at most size + 1 - 8: the eight
// entries from a group's first index are inside the table.
constexpr float ceiling = (float) (MyWavetable::size + 2 - frames::groupLength) / (float) MyWavetable::size;

// The power of two above a positive normal x, from its exponent bits
// (frexp and ldexp are calls into the C library, and this runs every block).
float powerOfTwoAbove (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    bits = (bits & 0x7f800000u) + 0x00800000u;
    std::memcpy (&x, &bits, sizeof (bits));
    return x;
}
} // namespace

int provenPhases (float phase, float increment, int count, float& move) noexcept
{
    constexpr float groupEntries = (float) (MyWavetable::size * (frames::groupLength - 1));

    if (! (std::isnormal (phase) && phase > 0.0f && phase < ceiling))
        return 0;
    move = (phase + increment) - phase;
    if (! (move > 0.0f && move * groupEntries < 6.0f))
        return 0;

    // How far the phases get before the top of phase's binade or the
    // ceiling. This only sizes the span: the proof is the check below.
    const float top = std::min (powerOfTwoAbove (phase), ceiling);
    const float reach = std::min ((float) count, std::ceil ((top - phase) / move) - 1.0f);
    const int proven = (int) reach / frames::groupLength * frames::groupLength;

    float linearMove;
    if (proven <= 0 || ! BatchSmoother::sumsAreLinear (phase, increment, proven, linearMove)
        || ! (phase + (float) proven * linearMove < ceiling))
        return 0;
    return proven;
}

bool provenSerialGroup (float before, float last) noexcept
{
    // The increment is far below a cycle a group, so a wrap leaves the last
    // phase below the one before the group; NaN fails every comparison.
    return before >= 0.0f && last >= before && last < ceiling;
}
} // namespace wideframes

#if VELTRANO_WIDE_FRAMES

namespace
{
// The same values for all eight frames.
VELTRANO_AVX2_INLINE EightFrameValues eightOf (const frames::FrameValues& v) noexcept
{
    return { _mm256_set1_ps (v.sweep), _mm256_set1_ps (v.mix0), _mm256_set1_ps (v.mix1), _mm256_set1_ps (v.gain0),
             _mm256_set1_ps (v.gain1) };
}

// Every smoothed value constant.
//
// With a constant increment the phase additions need not run one after the
// other. Between two powers of two every float sits on the same grid, so
// adding the increment moves the phase by the same rounded step each frame:
// the next eight phases are predicted as the phase plus one to eight steps,
// and the prediction is then checked with the engine's own arithmetic, all
// eight frames at once: each predicted phase must be its predecessor plus the
// increment, rounded as float, and none may pass 1. A prediction that passes
// is exactly what the serial additions give; one that fails (a wrap, a power
// of two crossed, a rounding tie) is thrown away and the group runs serially.
// Where the LFO wraps within a few groups, predicting would fail too often to
// pay, so fast rates always run serially.
struct SteadyGroups
{
    static constexpr bool inRange = false;
    EightFrameValues eight;
    float phase;
    float increment;
    bool mayPredict;
    bool predicted = false;
    __m256 prediction; // the next group's phases, when predicted
    __m256 eightSteps; // what the prediction moves on by per group

    VELTRANO_AVX2_INLINE SteadyGroups (const frames::FrameValues& v, float startPhase, float phaseIncrement) noexcept
        : eight (eightOf (v)),
          phase (startPhase),
          increment (phaseIncrement),
          mayPredict (worthPredicting (phaseIncrement)),
          prediction (_mm256_setzero_ps()),
          eightSteps (_mm256_setzero_ps())
    {
    }

    // phase + k * step for k = 1 to 8, where step is the rounded step that
    // the next addition makes. Worked out in double, where it is exact.
    VELTRANO_AVX2_INLINE void predict() noexcept
    {
        const float step = (phase + increment) - phase;
        const __m256d start = _mm256_set1_pd ((double) phase);
        const __m256d steps = _mm256_set1_pd ((double) step);
        const __m256d firstFour = _mm256_add_pd (start, _mm256_mul_pd (_mm256_setr_pd (1.0, 2.0, 3.0, 4.0), steps));
        const __m256d lastFour = _mm256_add_pd (start, _mm256_mul_pd (_mm256_setr_pd (5.0, 6.0, 7.0, 8.0), steps));
        prediction = _mm256_set_m128 (_mm256_cvtpd_ps (lastFour), _mm256_cvtpd_ps (firstFour));
        eightSteps = _mm256_set1_ps (8.0f * step);
        predicted = true;
    }

    VELTRANO_AVX2_INLINE __m256 ready (int) noexcept
    {
        if (mayPredict)
        {
            if (! predicted)
                predict();

            if (followSerially (_mm256_set1_ps (phase), _mm256_set1_ps (increment), prediction))
            {
                const __m256 phases = prediction;
                phase = lastOf (phases);
                prediction = _mm256_add_ps (prediction, eightSteps);
                return phases;
            }

            predicted = false;
        }

        return advanceEight (phase, [this] (int) { return increment; });
    }

    VELTRANO_AVX2_INLINE __m256 sweep (int) const noexcept { return eight.sweep; }
    VELTRANO_AVX2_INLINE EightFrameValues values (int) const noexcept { return eight; }
};

// Frames whose phases and ranges are proven (wideframes::provenPhases and
// steadyRingSpan): phase k of the span is start + k * move, a number on the
// phases' grid inside one binade, and so is a group's phase plus eight moves:
// that sum is exact. Each group's phases are then the group before's plus
// eight moves, one addition that no rounding can part from the serial sums.
struct ProvenSteadyGroups
{
    static constexpr bool inRange = true;
    EightFrameValues eight;
    __m256 next;      // the next group's phases
    __m256 groupMove; // eight moves, exact: eight is a power of two

    VELTRANO_AVX2_INLINE ProvenSteadyGroups (const frames::FrameValues& v, float startPhase, float phaseMove) noexcept
        : eight (eightOf (v)),
          next (_mm256_add_ps (_mm256_set1_ps (startPhase),
                               _mm256_mul_ps (_mm256_setr_ps (1, 2, 3, 4, 5, 6, 7, 8), _mm256_set1_ps (phaseMove)))),
          groupMove (_mm256_set1_ps (8.0f * phaseMove))
    {
    }

    VELTRANO_AVX2_INLINE __m256 ready (int) noexcept
    {
        const __m256 phases = next;
        next = _mm256_add_ps (next, groupMove);
        return phases;
    }

    VELTRANO_AVX2_INLINE __m256 sweep (int) const noexcept { return eight.sweep; }
    VELTRANO_AVX2_INLINE EightFrameValues values (int) const noexcept { return eight; }
};

// One group whose ranges are proven (wideframes::steadyRingSpan) and whose
// phases were added up serially and proven (wideframes::provenSerialGroup).
struct SerialProvenGroup
{
    static constexpr bool inRange = true;
    EightFrameValues eight;
    __m256 phases;

    VELTRANO_AVX2_INLINE __m256 ready (int) const noexcept { return phases; }
    VELTRANO_AVX2_INLINE __m256 sweep (int) const noexcept { return eight.sweep; }
    VELTRANO_AVX2_INLINE EightFrameValues values (int) const noexcept { return eight; }
};

// The group from begin, proven, if its phases are: a power of two crossed,
// where provenPhases stops. Returns begin where they are not.
template <bool useSine, bool reachesSilence>
VELTRANO_AVX2 int renderSerialProvenAvx2 (const frames::Pass& pass, float& phase, float increment,
                                          const frames::FrameValues& v, int begin) noexcept
{
    float last = phase;
    SerialProvenGroup source { eightOf (v), advanceEight (last, [increment] (int) { return increment; }) };
    if (! wideframes::provenSerialGroup (phase, last))
        return begin;
    phase = last;
    return renderGroups<useSine, reachesSilence> (pass, begin, begin + frames::groupLength, source);
}

// Frames begin to end through the checks.
template <bool useSine, bool reachesSilence>
VELTRANO_AVX2 int renderCheckedAvx2 (const frames::Pass& pass, float& phase, float increment,
                                     const frames::FrameValues& v, int begin, int end) noexcept
{
    if (end - begin < frames::groupLength)
        return begin;
    SteadyGroups source (v, phase, increment);
    const int rendered = renderGroups<useSine, reachesSilence> (pass, begin, end, source);
    phase = source.phase;
    return rendered;
}

// Frames begin to end, proven, with the phase moving by move a frame.
template <bool useSine, bool reachesSilence>
VELTRANO_AVX2 int renderProvenAvx2 (const frames::Pass& pass, float& phase, float move,
                                    const frames::FrameValues& v, int begin, int end) noexcept
{
    ProvenSteadyGroups source (v, phase, move);
    const int rendered = renderGroups<useSine, reachesSilence> (pass, begin, end, source);
    phase += (float) (rendered - begin) * move;
    return rendered;
}

template <bool useSine, bool reachesSilence>
int renderSteadyAvx2 (const frames::Pass& pass, float& phase, float increment, const frames::FrameValues& v,
                      int begin, int end, bool proveRanges) noexcept
{
    const auto span = proveRanges ? wideframes::steadyRingSpan (pass, increment, v.sweep, begin, end)
                                  : wideframes::Span { begin, begin };
    if (span.from == span.to)
        return renderCheckedAvx2<useSine, reachesSilence> (pass, phase, increment, v, begin, end);

    // Checked up to the span, proven within it wherever the phases allow (a
    // run of them at once, or a group added up serially across a power of
    // two), a group at a time through the checks where they do not (a wrap,
    // the table's last window), and checked after it.
    int i = renderCheckedAvx2<useSine, reachesSilence> (pass, phase, increment, v, begin, span.from);
    while (i < span.to)
    {
        float move;
        if (const int proven = wideframes::provenPhases (phase, increment, span.to - i, move); proven > 0)
            i = renderProvenAvx2<useSine, reachesSilence> (pass, phase, move, v, i, i + proven);
        else if (const int next = renderSerialProvenAvx2<useSine, reachesSilence> (pass, phase, increment, v, i); next > i)
            i = next;
        else
            i = renderCheckedAvx2<useSine, reachesSilence> (pass, phase, increment, v, i, i + frames::groupLength);
    }
    return renderCheckedAvx2<useSine, reachesSilence> (pass, phase, increment, v, i, end);
}
} // namespace

namespace wideframes
{
// Plain entry points: only the functions they call are built for AVX2.
template <bool useSine, bool reachesSilence>
int renderSteady (const frames::Pass& pass, float& phase, float increment,
                  const frames::FrameValues& values, int begin, int end, bool proveRanges) noexcept
{
    return renderSteadyAvx2<useSine, reachesSilence> (pass, phase, increment, values, begin, end, proveRanges);
}
} // namespace wideframes

#else

namespace wideframes
{
template <bool useSine, bool reachesSilence>
int renderSteady (const frames::Pass&, float&, float, const frames::FrameValues&, int begin, int, bool) noexcept
{
    return begin;
}
} // namespace wideframes

#endif

template int wideframes::renderSteady<true, false> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int, bool) noexcept;
template int wideframes::renderSteady<false, false> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int, bool) noexcept;
template int wideframes::renderSteady<true, true> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int, bool) noexcept;
template int wideframes::renderSteady<false, true> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int, bool) noexcept;
