// The wide kernel for frames whose smoothed values are all constant.

#include "dsp/WideFrameGroups.h"

#if VELTRANO_WIDE_FRAMES

namespace
{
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
    EightFrameValues eight;
    float phase;
    float increment;
    bool mayPredict;
    bool predicted = false;
    __m256 prediction; // the next group's phases, when predicted
    __m256 eightSteps; // what the prediction moves on by per group

    VELTRANO_AVX2_INLINE SteadyGroups (const frames::FrameValues& v, float startPhase, float phaseIncrement) noexcept
        : eight { _mm256_set1_ps (v.sweep), _mm256_set1_ps (v.mix0), _mm256_set1_ps (v.mix1),
                  _mm256_set1_ps (v.gain0), _mm256_set1_ps (v.gain1) },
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

template <bool useSine, bool reachesSilence>
VELTRANO_AVX2 int renderSteadyAvx2 (const frames::Pass& pass, float& phase, float increment,
                                    const frames::FrameValues& v, int begin, int end) noexcept
{
    SteadyGroups source (v, phase, increment);
    const int rendered = renderGroups<useSine, reachesSilence> (pass, begin, end, source);
    phase = source.phase;
    return rendered;
}
} // namespace

namespace wideframes
{
// Plain entry points: only the functions they call are built for AVX2.
template <bool useSine, bool reachesSilence>
int renderSteady (const frames::Pass& pass, float& phase, float increment,
                  const frames::FrameValues& values, int begin, int end) noexcept
{
    return renderSteadyAvx2<useSine, reachesSilence> (pass, phase, increment, values, begin, end);
}
} // namespace wideframes

#else

namespace wideframes
{
template <bool useSine, bool reachesSilence>
int renderSteady (const frames::Pass&, float&, float, const frames::FrameValues&, int begin, int) noexcept
{
    return begin;
}
} // namespace wideframes

#endif

template int wideframes::renderSteady<true, false> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int) noexcept;
template int wideframes::renderSteady<false, false> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int) noexcept;
template int wideframes::renderSteady<true, true> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int) noexcept;
template int wideframes::renderSteady<false, true> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int) noexcept;
