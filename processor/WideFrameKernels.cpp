#include "processor/WideFrameKernels.h"

#include "processor/EngineFunctions.h"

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
        const __m256 window = _mm256_loadu_ps (table + first);
        firsts = _mm256_permutevar8x32_ps (window, offset);
        seconds = _mm256_permutevar8x32_ps (window, nextOffset);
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
#include "processor/VectorLanes.h"
#include "processor/FrameArithmetic.h"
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

// What renderGroups takes a group's phases and values from: SteadyGroups
// while every smoothed value is constant, RampGroups while one ramps. offset
// counts frames from the pass's begin, in whole groups.
//   __m256 ready (int offset)                   the group's LFO phases. Moves
//       the source's phase past them and readies whatever else the group
//       needs; called for groups in order, each before the two below.
//   __m256 sweep (int offset) const             the group's sweeps.
//   EightFrameValues values (int offset) const  its sweeps, dry/wet and gains.
// The vector type's alignment attributes play no part in telling types apart.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
template <typename Source>
using ReadyType = decltype (std::declval<Source&>().ready (0));
template <typename Source>
using SweepType = decltype (std::declval<const Source&>().sweep (0));
template <typename Source>
using ValuesType = decltype (std::declval<const Source&>().values (0));

template <typename Source, typename = void>
constexpr bool isGroupSource = false;

template <typename Source>
constexpr bool isGroupSource<Source, std::void_t<ReadyType<Source>, SweepType<Source>, ValuesType<Source>>> =
    std::conjunction_v<std::is_same<ReadyType<Source>, __m256>, std::is_same<SweepType<Source>, __m256>,
                       std::is_same<ValuesType<Source>, EightFrameValues>>;
#pragma GCC diagnostic pop

// Renders groups from frame begin while there is a whole group left before
// end, a pass of up to frames::groupsPerPass groups at a time: first every
// group's phases (and, while ramping, its increments and sweeps), then every
// group's LFO, delay and ring positions, then every group's ring reads and
// mix. Each step is a shorter chain of dependent operations than the whole,
// so more groups are in flight at once.
template <bool useSine, typename Source>
VELTRANO_AVX2_INLINE int renderGroups (const frames::Pass& pass, int begin, int end, Source& source) noexcept
{
    static_assert (isGroupSource<Source>, "not a group source: see isGroupSource");
    // Copied into locals: std::min takes references, and binding one to a
    // namespace constant changes the generated code.
    constexpr int groupLength = frames::groupLength, groupsPerPass = frames::groupsPerPass;
    const int groups = (end - begin) / groupLength;
    eightlanes::FrameReads<EightLanes> reads[groupsPerPass];

    for (int first = 0; first < groups; first += groupsPerPass)
    {
        const int count = std::min (groupsPerPass, groups - first);

        __m256 phases[groupsPerPass];
        for (int g = 0; g < count; ++g)
            phases[g] = source.ready (groupLength * (first + g));

        for (int g = 0; g < count; ++g)
        {
            const int offset = groupLength * (first + g);
            EightFrames::locate<useSine> (pass, phases[g], source.sweep (offset), begin + offset, reads[g]);
        }

        for (int g = 0; g < count; ++g)
        {
            const int offset = groupLength * (first + g);
            EightFrames::read (pass, reads[g], source.values (offset), begin + offset);
        }
    }

    return begin + groupLength * groups;
}

// Whether phases are what eight serial advancePhaseBy calls from phase give
// with these increments: each is its predecessor plus its increment, rounded
// as float, and none passes 1, so none wraps. Phases that pass are exactly
// the serial additions' results, however they were worked out. phase is the
// phase before the first of them, in every lane.
VELTRANO_AVX2_INLINE bool followSerially (__m256 phase, __m256 increments, __m256 phases) noexcept
{
    const __m256 before = _mm256_blend_ps (_mm256_permutevar8x32_ps (phases, _mm256_setr_epi32 (0, 0, 1, 2, 3, 4, 5, 6)),
                                           phase, 0x01);
    const __m256 followed = _mm256_cmp_ps (_mm256_add_ps (before, increments), phases, _CMP_EQ_OQ);
    const __m256 inCycle = _mm256_cmp_ps (phases, _mm256_set1_ps (1.0f), _CMP_LE_OQ);
    return _mm256_movemask_ps (_mm256_and_ps (followed, inCycle)) == 0xff;
}

// Where the LFO wraps within a few groups, predicted phases would fail the
// check too often to pay: faster increments always run serially.
inline bool worthPredicting (float increment) noexcept
{
    return increment >= 0.0f && increment < 1.0f / 64.0f;
}

// Element k of the result is x[0] + ... + x[k].
VELTRANO_AVX2_INLINE __m256 runningSum (__m256 x) noexcept
{
    x = _mm256_add_ps (x, _mm256_castsi256_ps (_mm256_slli_si256 (_mm256_castps_si256 (x), 4)));
    x = _mm256_add_ps (x, _mm256_castsi256_ps (_mm256_slli_si256 (_mm256_castps_si256 (x), 8)));
    const __m256 lowHalfInHigh = _mm256_permute2f128_ps (x, x, 0x08);
    return _mm256_add_ps (x, _mm256_shuffle_ps (lowHalfInHigh, lowHalfInHigh, _MM_SHUFFLE (3, 3, 3, 3)));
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

template <bool useSine>
VELTRANO_AVX2 int renderSteadyAvx2 (const frames::Pass& pass, float& phase, float increment,
                                    const frames::FrameValues& v, int begin, int end) noexcept
{
    SteadyGroups source (v, phase, increment);
    const int rendered = renderGroups<useSine> (pass, begin, end, source);
    phase = source.phase;
    return rendered;
}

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
template <bool useSine, typename Values, typename Smoothed>
VELTRANO_AVX2 int renderRampAvx2 (const frames::Pass& pass, float& phase, const Smoothed& smoothed,
                                  float rateMin, float maxDelayMs, int begin, int count) noexcept
{
    // No group to render, and no last frame to decide on predicting by.
    if (count < frames::groupLength)
        return 0;

    RampGroups<Values> source { smoothed, pass.sampleRate, rateMin, maxDelayMs, phase, count };
    const int rendered = renderGroups<useSine> (pass, begin, begin + count - count % frames::groupLength, source) - begin;
    phase = _mm256_cvtss_f32 (source.phase);
    return rendered;
}
} // namespace

namespace wideframes
{
bool available() noexcept
{
    // The check covers the operating system's support too (saved AVX state).
    // Initialising first makes it safe even from a static constructor.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

// Plain entry points: only the functions they call are built for AVX2.
template <bool useSine>
int renderSteady (const frames::Pass& pass, float& phase, float increment,
                  const frames::FrameValues& values, int begin, int end) noexcept
{
    return renderSteadyAvx2<useSine> (pass, phase, increment, values, begin, end);
}

template <bool useSine>
int renderRamp (const frames::Pass& pass, float& phase, const frames::RampValues& ramp,
                float rateMin, float maxDelayMs, int begin, int count) noexcept
{
    return renderRampAvx2<useSine, ValuesFromArrays> (pass, phase, ramp, rateMin, maxDelayMs, begin, count);
}

template <bool useSine>
int renderRamp (const frames::Pass& pass, float& phase, const frames::RampRuns& runs,
                float rateMin, float maxDelayMs, int begin, int count) noexcept
{
    if (runs.anyLands())
        return renderRampAvx2<useSine, ValuesFromRuns<true>> (pass, phase, runs, rateMin, maxDelayMs, begin, count);
    return renderRampAvx2<useSine, ValuesFromRuns<false>> (pass, phase, runs, rateMin, maxDelayMs, begin, count);
}
} // namespace wideframes

#else

namespace wideframes
{
bool available() noexcept { return false; }

template <bool useSine>
int renderSteady (const frames::Pass&, float&, float, const frames::FrameValues&, int begin, int) noexcept
{
    return begin;
}

template <bool useSine>
int renderRamp (const frames::Pass&, float&, const frames::RampValues&, float, float, int, int) noexcept
{
    return 0;
}

template <bool useSine>
int renderRamp (const frames::Pass&, float&, const frames::RampRuns&, float, float, int, int) noexcept
{
    return 0;
}
} // namespace wideframes

#endif

template int wideframes::renderSteady<true> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int) noexcept;
template int wideframes::renderSteady<false> (const frames::Pass&, float&, float, const frames::FrameValues&, int, int) noexcept;
template int wideframes::renderRamp<true> (const frames::Pass&, float&, const frames::RampValues&, float, float, int, int) noexcept;
template int wideframes::renderRamp<false> (const frames::Pass&, float&, const frames::RampValues&, float, float, int, int) noexcept;
template int wideframes::renderRamp<true> (const frames::Pass&, float&, const frames::RampRuns&, float, float, int, int) noexcept;
template int wideframes::renderRamp<false> (const frames::Pass&, float&, const frames::RampRuns&, float, float, int, int) noexcept;
