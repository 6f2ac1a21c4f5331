// The wide kernels for frames while the smoothers ramp, each frame with its
// own rate, depth, dry/wet and gain.

#include "dsp/WideFrameGroups.h"

#if VELTRANO_WIDE_FRAMES

namespace
{
// The smoothed values of a ramp batch read from the arrays that take filled.
struct ValuesFromArrays
{
    const frames::RampValues& ramp;

    float rateAt (int frame) const noexcept { return ramp.rates[frame]; }
    VELTRANO_AVX2_INLINE __m256 rates (int offset) const noexcept { return _mm256_loadu_ps (ramp.rates + offset); }
    VELTRANO_AVX2_INLINE __m256 depths (int offset) const noexcept { return _mm256_loadu_ps (ramp.depths + offset); }

    VELTRANO_AVX2_INLINE void mixesAndGains (int offset, EightFrameValues& eight) const noexcept
    {
        deinterleave (ramp.mixes + 2 * offset, eight.mix0, eight.mix1);
        deinterleave (ramp.gains + 2 * offset, eight.gain0, eight.gain1);
    }
};

// The k of each frame f of a ramp batch, as floats: f + 1 for rate and
// depth, 2f + 1 and 2f + 2 for the left and right channels' dry/wet and gain.
// Loaded, they cost less than worked out.
struct RunSteps
{
    alignas (32) float numbers[frames::rampBatch];

    static constexpr RunSteps from (int first, int stride) noexcept
    {
        RunSteps result {};
        for (int f = 0; f < frames::rampBatch; ++f)
            result.numbers[f] = (float) (first + stride * f);
        return result;
    }

    VELTRANO_AVX2_INLINE __m256 eightFrom (int offset) const noexcept { return _mm256_load_ps (numbers + offset); }
};

constexpr RunSteps frameSteps = RunSteps::from (1, 1);
constexpr RunSteps leftSteps = RunSteps::from (1, 2);
constexpr RunSteps rightSteps = RunSteps::from (2, 2);

// The same values worked out from the smoothers' runs (frames::RampRuns).
// Only a batch in which some ramp lands pays for the test.
template <bool anyLands>
struct ValuesFromRuns
{
    // A run in every lane.
    struct WideRun
    {
        __m256 start, move, landsAt, target;

        VELTRANO_AVX2_INLINE explicit WideRun (const BatchSmoother::Run& run) noexcept
            : start (_mm256_set1_ps (run.start)), move (_mm256_set1_ps (run.move)),
              landsAt (_mm256_set1_ps ((float) run.landsAt)), target (_mm256_set1_ps (run.target))
        {
        }

        // at (k) for eight whole-number k in a float vector.
        VELTRANO_AVX2_INLINE __m256 at (__m256 k) const noexcept
        {
            const __m256 sum = _mm256_add_ps (start, _mm256_mul_ps (k, move));
            if constexpr (! anyLands)
                return sum;

            return _mm256_blendv_ps (sum, target, _mm256_cmp_ps (k, landsAt, _CMP_GE_OQ));
        }
    };

    VELTRANO_AVX2_INLINE explicit ValuesFromRuns (const frames::RampRuns& r) noexcept
        : runs (r), rate (r.rate), depth (r.depth), mix (r.mix), gain (r.gain)
    {
    }

    const frames::RampRuns& runs;
    WideRun rate, depth, mix, gain;

    float rateAt (int frame) const noexcept { return runs.rate.at (frame + 1); }
    VELTRANO_AVX2_INLINE __m256 rates (int offset) const noexcept { return rate.at (frameSteps.eightFrom (offset)); }
    VELTRANO_AVX2_INLINE __m256 depths (int offset) const noexcept { return depth.at (frameSteps.eightFrom (offset)); }

    VELTRANO_AVX2_INLINE void mixesAndGains (int offset, EightFrameValues& eight) const noexcept
    {
        eight.mix0 = mix.at (leftSteps.eightFrom (offset));
        eight.mix1 = mix.at (rightSteps.eightFrom (offset));
        eight.gain0 = gain.at (leftSteps.eightFrom (offset));
        eight.gain1 = gain.at (rightSteps.eightFrom (offset));
    }
};

// What RampGroups reads a ramp batch's smoothed values through:
// ValuesFromArrays or ValuesFromRuns. frame and offset count from the batch's
// first frame, offset in whole groups.
//   float rateAt (int frame) const                              one frame's rate.
//   __m256 rates (int offset) const, depths (int offset) const  a group's.
//   void mixesAndGains (int offset, EightFrameValues&) const    its dry/wet and gains.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
template <typename Values>
using RateAtType = decltype (std::declval<const Values&>().rateAt (0));
template <typename Values>
using RatesType = decltype (std::declval<const Values&>().rates (0));
template <typename Values>
using DepthsType = decltype (std::declval<const Values&>().depths (0));
template <typename Values>
using MixesAndGainsType = decltype (std::declval<const Values&>().mixesAndGains (0, std::declval<EightFrameValues&>()));

template <typename Values, typename = void>
constexpr bool isRampValues = false;

template <typename Values>
constexpr bool isRampValues<Values, std::void_t<RateAtType<Values>, RatesType<Values>, DepthsType<Values>, MixesAndGainsType<Values>>> =
    std::conjunction_v<std::is_same<RateAtType<Values>, float>, std::is_same<RatesType<Values>, __m256>,
                       std::is_same<DepthsType<Values>, __m256>, std::is_void<MixesAndGainsType<Values>>>;
#pragma GCC diagnostic pop

// While the smoothers ramp each frame has its own values: prepare works out
// a group's increments and sweeps with the frame arithmetic's own.
template <typename Values>
struct RampGroups
{
    static_assert (isRampValues<Values>, "not a ramp batch's values: see isRampValues");
    static constexpr bool inRange = false;

    template <typename Smoothed>
    VELTRANO_AVX2_INLINE RampGroups (const Smoothed& values, float fs, float lowestRate, float longestDelayMs,
                                     float startPhase, int count) noexcept
        : smoothed { values }, sampleRate (_mm256_set1_ps (fs)), rateMin (_mm256_set1_ps (lowestRate)),
          maxDelayMs (_mm256_set1_ps (longestDelayMs)), phase (_mm256_set1_ps (startPhase)), earlierPhase (phase),
          mayPredict (worthPredicting (frames::phaseIncrement (smoothed.rateAt (0), fs))
                      && worthPredicting (frames::phaseIncrement (smoothed.rateAt (count - 1), fs)))
    {
    }

    Values smoothed;
    __m256 sampleRate, rateMin, maxDelayMs;
    __m256 phase;        // the LFO phase, in every lane
    __m256 earlierPhase; // the first phase of the group before, in every lane
    bool mayPredict;     // for the whole batch, from its first and last rates: a ramp's lie between
    alignas (32) float sweeps[frames::rampBatch];

    // Works out the group's sweeps and returns its phase increments.
    VELTRANO_AVX2_INLINE __m256 prepare (int offset) noexcept
    {
        const __m256 rate = smoothed.rates (offset);
        _mm256_store_ps (sweeps + offset, EightFrames::sweepSeconds (smoothed.depths (offset), rateMin, rate, maxDelayMs));
        return EightFrames::phaseIncrement (rate, sampleRate);
    }

    // As on the constant-value path, the phases are predicted and checked,
    // and run serially where the check fails. Between two powers of two each
    // addition moves the phase by its increment rounded onto the phase's
    // grid, so the prediction is the phase plus the running sum of those
    // moves. The moves are rounded onto the grid of the group before's first
    // phase, which nearly always is this group's grid too: that keeps them
    // and their sum out of the chain that carries the phase from group to
    // group, which is then one addition long.
    VELTRANO_AVX2_INLINE __m256 ready (int offset) noexcept
    {
        const __m256 increment = prepare (offset);
        const __m256 before = phase;
        const __m256 onGrid = earlierPhase;
        earlierPhase = before;

        if (mayPredict)
        {
            const __m256 sums = runningSum (_mm256_sub_ps (_mm256_add_ps (onGrid, increment), onGrid));
            const __m256 predicted = _mm256_add_ps (before, sums);

            if (followSerially (before, increment, predicted))
            {
                phase = _mm256_add_ps (before, _mm256_permutevar8x32_ps (sums, _mm256_set1_epi32 (7)));
                return predicted;
            }
        }

        alignas (32) float increments[8];
        _mm256_store_ps (increments, increment);
        float serial = _mm256_cvtss_f32 (before);
        const __m256 phases = advanceEight (serial, [&increments] (int j) { return increments[j]; });
        phase = _mm256_set1_ps (serial);
        return phases;
    }

    VELTRANO_AVX2_INLINE __m256 sweep (int offset) const noexcept { return _mm256_load_ps (sweeps + offset); }

    VELTRANO_AVX2_INLINE EightFrameValues values (int offset) const noexcept
    {
        EightFrameValues eight;
        eight.sweep = sweep (offset);
        smoothed.mixesAndGains (offset, eight);
        return eight;
    }
};

// Ramp batches take their values from the smoothers' arrays (frames::RampValues)
// or runs (frames::RampRuns), through Values.
template <bool useSine, bool reachesSilence, typename Values, typename Smoothed>
VELTRANO_AVX2 int renderRampAvx2 (const frames::Pass& pass, float& phase, const Smoothed& smoothed,
                                  float rateMin, float maxDelayMs, int begin, int count) noexcept
{
    // No group to render, and no last frame to decide on predicting by.
    if (count < frames::groupLength)
        return 0;

    RampGroups<Values> source { smoothed, pass.sampleRate, rateMin, maxDelayMs, phase, count };
    const int rendered = renderGroups<useSine, reachesSilence> (pass, begin, begin + count - count % frames::groupLength, source) - begin;
    phase = _mm256_cvtss_f32 (source.phase);
    return rendered;
}
} // namespace

namespace wideframes
{
// Plain entry points: only the functions they call are built for AVX2.
template <bool useSine, bool reachesSilence>
int renderRamp (const frames::Pass& pass, float& phase, const frames::RampValues& ramp,
                float rateMin, float maxDelayMs, int begin, int count) noexcept
{
    return renderRampAvx2<useSine, reachesSilence, ValuesFromArrays> (pass, phase, ramp, rateMin, maxDelayMs, begin, count);
}

template <bool useSine, bool reachesSilence>
int renderRamp (const frames::Pass& pass, float& phase, const frames::RampRuns& runs,
                float rateMin, float maxDelayMs, int begin, int count) noexcept
{
    if (runs.anyLands())
        return renderRampAvx2<useSine, reachesSilence, ValuesFromRuns<true>> (pass, phase, runs, rateMin, maxDelayMs, begin, count);
    return renderRampAvx2<useSine, reachesSilence, ValuesFromRuns<false>> (pass, phase, runs, rateMin, maxDelayMs, begin, count);
}
} // namespace wideframes

#else

namespace wideframes
{
template <bool useSine, bool reachesSilence>
int renderRamp (const frames::Pass&, float&, const frames::RampValues&, float, float, int, int) noexcept
{
    return 0;
}

template <bool useSine, bool reachesSilence>
int renderRamp (const frames::Pass&, float&, const frames::RampRuns&, float, float, int, int) noexcept
{
    return 0;
}
} // namespace wideframes

#endif

template int wideframes::renderRamp<true, false> (const frames::Pass&, float&, const frames::RampValues&, float, float, int, int) noexcept;
template int wideframes::renderRamp<false, false> (const frames::Pass&, float&, const frames::RampValues&, float, float, int, int) noexcept;
template int wideframes::renderRamp<true, false> (const frames::Pass&, float&, const frames::RampRuns&, float, float, int, int) noexcept;
template int wideframes::renderRamp<false, false> (const frames::Pass&, float&, const frames::RampRuns&, float, float, int, int) noexcept;
template int wideframes::renderRamp<true, true> (const frames::Pass&, float&, const frames::RampValues&, float, float, int, int) noexcept;
template int wideframes::renderRamp<false, true> (const frames::Pass&, float&, const frames::RampValues&, float, float, int, int) noexcept;
template int wideframes::renderRamp<true, true> (const frames::Pass&, float&, const frames::RampRuns&, float, float, int, int) noexcept;
template int wideframes::renderRamp<false, true> (const frames::Pass&, float&, const frames::RampRuns&, float, float, int, int) noexcept;
