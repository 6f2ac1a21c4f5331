#pragma once

// How the wide kernels render: groups of eight frames taken from a source of
// phases and values (the steady kernel's or the ramp kernels'), and the
// checks that let a group's phases be predicted instead of added one by one.

#include "dsp/WideFrameLanes.h"

#if VELTRANO_WIDE_FRAMES

namespace
{
// What renderGroups takes a group's phases and values from: SteadyGroups
// while every smoothed value is constant, RampGroups while one ramps. offset
// counts frames from the pass's begin, in whole groups.
//   __m256 ready (int offset)                   the group's LFO phases. Moves
//       the source's phase past them and readies whatever else the group
//       needs; called for groups in order, each before the two below.
//   __m256 sweep (int offset) const             the group's sweeps.
//   EightFrameValues values (int offset) const  its sweeps, dry/wet and gains.
//   static constexpr bool inRange               whether the source's frames are
//       proven to need none of the per-group checks (FrameArithmetic::locate).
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
template <bool useSine, bool reachesSilence, typename Source>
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
            EightFrames::locate<useSine, Source::inRange> (pass, phases[g], source.sweep (offset), begin + offset,
                                                           reads[g]);
        }

        for (int g = 0; g < count; ++g)
        {
            const int offset = groupLength * (first + g);
            EightFrames::read<reachesSilence> (pass, reads[g], source.values (offset), begin + offset);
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
} // namespace

#endif
