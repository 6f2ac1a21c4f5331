#pragma once

#include "dsp/BatchSmoother.h"
#include "dsp/FrameBatches.h"
#include "dsp/FrameLanes.h"
#include "dsp/MyWavetable.h"

// The vibrato's per-frame arithmetic once the smoothers have given their
// values: LFO, delay, two interpolated ring reads, mix and gain. One frame at
// a time, and four at a time on SSE2, both instances of the one arithmetic in
// FrameArithmetic.h. Plain functions on plain data: the engine, the wide
// kernels and the tests all drive them.
namespace frames
{
// Both rings share length and write position, so one index computation serves
// both channels. newest is the ring index of pass sample 0 at zero delay. Each
// ring holds a copy of its first sample after its last, so the sample after
// index q is always at q + 1. latest is the index of the last sample written
// and written how many samples, back from it, were written since the rings
// were silenced (MyDelayLine::getWritten): a pass whose reads can reach
// older samples masks them to silence.
struct StereoRingView
{
    const float* left;
    const float* right;
    int length;
    int newest;
    int latest;
    int written;
};

// The smoothers' values for one ramp batch, in the order the frames use them:
// rate and depth once per frame, dry/wet and gain once per channel, left
// first.
struct RampValues
{
    float rates[rampBatch], depths[rampBatch], mixes[2 * rampBatch], gains[2 * rampBatch];
};

// The same values when each smoother's batch is a run (BatchSmoother::takeRun):
// frame f (from 0) has rate.at (f + 1) and depth.at (f + 1), and dry/wet and
// gain at 2f + 1 for the left channel and 2f + 2 for the right.
struct RampRuns
{
    BatchSmoother::Run rate, depth, mix, gain;

    bool anyLands() const noexcept { return rate.lands() || depth.lands() || mix.lands() || gain.lands(); }
};

// What every frame of a pass shares.
struct Pass
{
    const MyWavetable& table;
    StereoRingView rings;
    float sampleRate; // whole hertz, as the engine's fs
    float delayLimit; // no reachable delay exceeds it
    float* left;
    float* right;
};

// One frame's smoothed values: the sweep (delay per unit of LFO, in seconds)
// and each channel's dry/wet and gain.
struct FrameValues
{
    float sweep, mix0, mix1, gain0, gain1;
};

// FrameArithmetic<Lanes>, here for the one- and four-lane types.
#include "dsp/FrameArithmetic.h"

// The values worked out before a frame, one frame at a time: the one-lane
// instances of the arithmetic every width shares.
inline float phaseIncrement (float rate, float sampleRate) noexcept
{
    return FrameArithmetic<ScalarLanes>::phaseIncrement (rate, sampleRate);
}

inline float sweepSeconds (float depth, float rateMin, float rate, float maxDelayMs) noexcept
{
    return FrameArithmetic<ScalarLanes>::sweepSeconds (depth, rateMin, rate, maxDelayMs);
}

// Advances an LFO phase (in cycles) by one frame's increment. The phase may
// land on 1.0 exactly; only a phase above 1 wraps. Each frame's phase comes
// from the one before, so every width runs this serially (or predicts it and
// checks the prediction against it).
inline float advancePhaseBy (float& phase, float increment) noexcept
{
    phase += increment;

    if (phase > 1.0f)
    {
        phase -= 1.0f;

        // Only a rate above the sample rate (10 kHz at 8 kHz, say) can step
        // more than a whole cycle; keep the phase inside one cycle then too.
        if (phase > 1.0f)
            phase -= std::floor (phase);
    }

    return phase;
}

// reachesSilence: the frames' reads may reach samples written before the
// rings were silenced, which then read as 0.
template <bool useSine, bool reachesSilence = false>
inline void renderFrame (const Pass& pass, float phase, const FrameValues& v, int i) noexcept
{
    FrameArithmetic<ScalarLanes>::render<useSine, reachesSilence> (pass, phase, v, i);
}

#if VELTRANO_FOUR_FRAMES
// FrameValues of four frames, one frame per lane.
struct FourFrameValues
{
    __m128 sweep, mix0, mix1, gain0, gain1;

    static FourFrameValues broadcast (const FrameValues& v) noexcept
    {
        return { _mm_set1_ps (v.sweep), _mm_set1_ps (v.mix0), _mm_set1_ps (v.mix1),
                 _mm_set1_ps (v.gain0), _mm_set1_ps (v.gain1) };
    }

    // Dry/wet and gain come interleaved, left then right per frame.
    static FourFrameValues load (const float* sweeps, const float* mixes, const float* gains) noexcept
    {
        const __m128 mixesA = _mm_loadu_ps (mixes);
        const __m128 mixesB = _mm_loadu_ps (mixes + 4);
        const __m128 gainsA = _mm_loadu_ps (gains);
        const __m128 gainsB = _mm_loadu_ps (gains + 4);
        return { _mm_loadu_ps (sweeps),
                 _mm_shuffle_ps (mixesA, mixesB, _MM_SHUFFLE (2, 0, 2, 0)),
                 _mm_shuffle_ps (mixesA, mixesB, _MM_SHUFFLE (3, 1, 3, 1)),
                 _mm_shuffle_ps (gainsA, gainsB, _MM_SHUFFLE (2, 0, 2, 0)),
                 _mm_shuffle_ps (gainsA, gainsB, _MM_SHUFFLE (3, 1, 3, 1)) };
    }
};

// Frames i to i + 3 given their phases.
template <bool useSine, bool reachesSilence = false>
inline void renderFourFrames (const Pass& pass, const float* phases, const FourFrameValues& v, int i) noexcept
{
    FrameArithmetic<FourLanes>::render<useSine, reachesSilence> (pass, FourLanes::load (phases), v, i);
}
#endif
} // namespace frames
