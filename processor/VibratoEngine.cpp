#include "processor/VibratoEngine.h"

#include "processor/EngineFunctions.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #define VELTRANO_VECTOR_FRAMES 1
#else
 #define VELTRANO_VECTOR_FRAMES 0
#endif

namespace
{
// A host that never prepares, or prepares with nonsense, gets the rate a VST3
// component assumes before setupProcessing.
constexpr double fallbackSampleRate = 44100.0;

// The shortest pass the rings must allow besides the longest delay.
constexpr int minimumChunk = 4096;

bool isUsableSampleRate (double sampleRate)
{
    return std::isfinite (sampleRate) && sampleRate >= 1.0;
}
} // namespace

namespace
{
// Frames per batch while a smoother ramps: the smoothed values of a batch are
// taken first, so the divisions of the rate run as vector operations.
constexpr int rampBatch = 64;

// Frames whose phases are run ahead at once on the constant-value path.
constexpr int steadyBatch = 64;

template <bool useSine>
float lfoAt (const MyWavetable& table, float phase) noexcept
{
    if constexpr (useSine)
        return table.lookupUnipolar (phase);
    else
        return MyWavetable::triangleUnipolar (phase);
}

// Rounding at the end of a depth ramp can leave the delay slightly negative,
// which reads a few samples ahead within the ring and must stay bit-exact.
// Only NaN and delays the parameters cannot produce are pinned, so that every
// read stays inside the ring.
float pinDelay (float delaySamples, float limit) noexcept
{
    if (! (delaySamples >= -limit))
        delaySamples = 0.0f;
    if (delaySamples > limit)
        delaySamples = limit;
    return delaySamples;
}

// Both rings share length and write position, so one index computation serves
// both channels. newest is the ring index of block sample 0 at zero delay.
struct StereoRingView
{
    const float* left;
    const float* right;
    int length;
    int newest;

    void read (int sampleIndex, float delaySamples, float& wetLeft, float& wetRight) const noexcept
    {
        const int k = (int) delaySamples;
        const float frac = delaySamples - (float) k;

        int p = newest + sampleIndex - k;
        int q = p - 1;
        if (p < 0) p += length;
        if (q < 0) q += length;
        if (p >= length) p -= length;
        if (q >= length) q -= length;

        wetLeft = left[p] + (left[q] - left[p]) * frac;
        wetRight = right[p] + (right[q] - right[p]) * frac;
    }
};

// What stays fixed while no smoother ramps.
struct SteadyValues
{
    float sweep, sampleRate, limit, mix, gain;
};

// One frame of the constant-value path, given its LFO phase.
template <bool useSine>
void renderFrame (float phase, const MyWavetable& table, const SteadyValues& v,
                  const StereoRingView& rings, float* left, float* right, int i) noexcept
{
    const float dry0 = left[i];
    const float dry1 = right[i];

    const float lfo = lfoAt<useSine> (table, phase);
    const float delaySamples = pinDelay (v.sweep * lfo * v.sampleRate, v.limit);

    float wet0, wet1;
    rings.read (i, delaySamples, wet0, wet1);

    left[i] = mixDryWet (dry0, wet0, v.mix) * v.gain;
    right[i] = mixDryWet (dry1, wet1, v.mix) * v.gain;
}

#if VELTRANO_VECTOR_FRAMES
// Per-lane values of four frames: sweep, and the mix and gain of each channel.
struct FourFrameValues
{
    __m128 sweep, mix0, mix1, gain0, gain1;
};

// Four frames at once with the same operations, in the same order and
// rounding, as one frame at a time: only the table and ring reads stay scalar.
template <bool useSine>
void renderFourFrames (const float* phases, const MyWavetable& table, const FourFrameValues& v,
                       float sampleRate, float delayLimit,
                       const StereoRingView& rings, float* left, float* right, int i) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 phase = _mm_loadu_ps (phases);
    __m128 lfo;

    if constexpr (useSine)
    {
        const __m128 position = _mm_mul_ps (_mm_set1_ps ((float) MyWavetable::size), phase);
        const __m128i index = _mm_cvttps_epi32 (position);
        const __m128 frac = _mm_sub_ps (position, _mm_cvtepi32_ps (index));
        const __m128i mask = _mm_set1_epi32 (MyWavetable::mask);
        const __m128i k = _mm_and_si128 (index, mask);
        const __m128i next = _mm_and_si128 (_mm_add_epi32 (k, _mm_set1_epi32 (1)), mask);

        alignas (16) int ks[4], nexts[4];
        _mm_store_si128 ((__m128i*) ks, k);
        _mm_store_si128 ((__m128i*) nexts, next);
        const float* t = table.getEntries();
        const __m128 a = _mm_setr_ps (t[ks[0]], t[ks[1]], t[ks[2]], t[ks[3]]);
        const __m128 b = _mm_setr_ps (t[nexts[0]], t[nexts[1]], t[nexts[2]], t[nexts[3]]);

        const __m128 sine = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), frac));
        lfo = _mm_mul_ps (_mm_add_ps (sine, one), _mm_set1_ps (0.5f));
    }
    else
    {
        __m128 p = _mm_add_ps (phase, _mm_set1_ps (0.75f));
        p = _mm_sub_ps (p, _mm_and_ps (_mm_cmpgt_ps (p, one), one));
        const __m128 centred = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f), p), one);
        lfo = _mm_andnot_ps (_mm_set1_ps (-0.0f), centred);
    }

    __m128 delay = _mm_mul_ps (_mm_mul_ps (v.sweep, lfo), _mm_set1_ps (sampleRate));

    // pinDelay: NaN and anything below -limit become 0, above limit becomes limit.
    const __m128 limit = _mm_set1_ps (delayLimit);
    delay = _mm_and_ps (delay, _mm_cmpge_ps (delay, _mm_sub_ps (_mm_setzero_ps(), limit)));
    const __m128 over = _mm_cmpgt_ps (delay, limit);
    delay = _mm_or_ps (_mm_and_ps (over, limit), _mm_andnot_ps (over, delay));

    const __m128i whole = _mm_cvttps_epi32 (delay);
    const __m128 frac = _mm_sub_ps (delay, _mm_cvtepi32_ps (whole));

    const __m128i length = _mm_set1_epi32 (rings.length);
    const __m128i lastIndex = _mm_set1_epi32 (rings.length - 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i frame = _mm_add_epi32 (_mm_set1_epi32 (rings.newest + i), _mm_setr_epi32 (0, 1, 2, 3));

    __m128i p = _mm_sub_epi32 (frame, whole);
    __m128i q = _mm_sub_epi32 (p, _mm_set1_epi32 (1));
    p = _mm_add_epi32 (p, _mm_and_si128 (_mm_cmplt_epi32 (p, zero), length));
    q = _mm_add_epi32 (q, _mm_and_si128 (_mm_cmplt_epi32 (q, zero), length));
    p = _mm_sub_epi32 (p, _mm_and_si128 (_mm_cmpgt_epi32 (p, lastIndex), length));
    q = _mm_sub_epi32 (q, _mm_and_si128 (_mm_cmpgt_epi32 (q, lastIndex), length));

    alignas (16) int ps[4], qs[4];
    _mm_store_si128 ((__m128i*) ps, p);
    _mm_store_si128 ((__m128i*) qs, q);

    const float* l = rings.left;
    const float* r = rings.right;
    const __m128 lp = _mm_setr_ps (l[ps[0]], l[ps[1]], l[ps[2]], l[ps[3]]);
    const __m128 lq = _mm_setr_ps (l[qs[0]], l[qs[1]], l[qs[2]], l[qs[3]]);
    const __m128 rp = _mm_setr_ps (r[ps[0]], r[ps[1]], r[ps[2]], r[ps[3]]);
    const __m128 rq = _mm_setr_ps (r[qs[0]], r[qs[1]], r[qs[2]], r[qs[3]]);

    const __m128 wet0 = _mm_add_ps (lp, _mm_mul_ps (_mm_sub_ps (lq, lp), frac));
    const __m128 wet1 = _mm_add_ps (rp, _mm_mul_ps (_mm_sub_ps (rq, rp), frac));

    const __m128 dry0 = _mm_loadu_ps (left + i);
    const __m128 dry1 = _mm_loadu_ps (right + i);
    const __m128 y0 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, v.mix0), dry0), _mm_mul_ps (wet0, v.mix0));
    const __m128 y1 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, v.mix1), dry1), _mm_mul_ps (wet1, v.mix1));

    _mm_storeu_ps (left + i, _mm_mul_ps (y0, v.gain0));
    _mm_storeu_ps (right + i, _mm_mul_ps (y1, v.gain1));
}
#endif

// The next count values of two smoothers. Stepping copies keeps their values
// in registers (the stores to the arrays could otherwise alias the smoothers'
// fields), and stepping two at once lets their serial additions overlap.
void takeValues (juce::SmoothedValue<float>& first, float* firstValues,
                 juce::SmoothedValue<float>& second, float* secondValues, int count) noexcept
{
    auto a = first;
    auto b = second;

    for (int i = 0; i < count; ++i)
    {
        firstValues[i] = a.getNextValue();
        secondValues[i] = b.getNextValue();
    }

    first = a;
    second = b;
}
} // namespace

VibratoEngine::VibratoEngine (float rateMinimumHz)
    : rateMin (rateMinimumHz)
{
    prepare (0.0);
}

void VibratoEngine::prepare (double sampleRate)
{
    const bool usable = isUsableSampleRate (sampleRate);
    const double rate = usable ? sampleRate : fallbackSampleRate;

    if (usable)
    {
        smoothedRate.reset (rate, 0.1);
        smoothedDepth.reset (rate, 0.1);
        smoothedDryWet.reset (rate, 0.01);
        smoothedGain.reset (rate, 0.01);
    }

    fs = (float) (int) rate;

    // The longest nominal delay is 5 s; rounding in the rate ramp can push the
    // ratio rateMin / rate a hair above 1, hence the margin.
    delayLimit = msToSeconds (maxDelayMs) * fs * 1.01f + 2.0f;

    const int delayReach = (int) delayLimit + 2;
    const int ringLength = std::max (baseRingLength, delayReach + minimumChunk);
    delayLineLeft.ensureLength (ringLength);
    delayLineRight.ensureLength (ringLength);
    longestChunk = delayLineLeft.getLength() - delayReach;
}

void VibratoEngine::setTargets (const VibratoParameters& p) noexcept
{
    // A non-finite value can only come from a misbehaving host; the parameter
    // then keeps its previous target instead of poisoning the LFO and rings.
    if (std::isfinite (p.rateHz))
        smoothedRate.setTargetValue (p.rateHz);
    if (std::isfinite (p.depthPercent))
        smoothedDepth.setTargetValue (percentToFraction (p.depthPercent));
    if (std::isfinite (p.dryWetPercent))
        smoothedDryWet.setTargetValue (percentToFraction (p.dryWetPercent));
    if (std::isfinite (p.volumeDb))
        smoothedGain.setTargetValue (dbToGain (p.volumeDb));
}

void VibratoEngine::process (juce::AudioBuffer<float>& buffer, const VibratoParameters& parameters) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), parameters);
}

void VibratoEngine::process (float* left, float* right, int numSamples, const VibratoParameters& parameters) noexcept
{
    setTargets (parameters);

    const bool useSine = parameters.shape < 0.5f;

    // Each pass writes its samples into the rings before reading any of them.
    // Splitting a block gives the same samples as one pass would, as long as
    // one pass plus the delay fits the ring, which longestChunk guarantees.
    for (int start = 0; start < numSamples; start += longestChunk)
    {
        const int count = std::min (longestChunk, numSamples - start);
        processChunk (left + start, right + start, count, useSine);
    }
}

void VibratoEngine::processChunk (float* left, float* right, int numSamples, bool useSine) noexcept
{
    delayLineLeft.writeBlock (left, numSamples);
    delayLineRight.writeBlock (right, numSamples);

    if (useSine)
        processFrames<true> (left, right, numSamples);
    else
        processFrames<false> (left, right, numSamples);
}

bool VibratoEngine::anySmootherRamping() const noexcept
{
    return smoothedRate.isSmoothing() || smoothedDepth.isSmoothing()
        || smoothedDryWet.isSmoothing() || smoothedGain.isSmoothing();
}

template <bool useSine>
void VibratoEngine::processFrames (float* left, float* right, int numSamples) noexcept
{
    // Ramps are short next to the time between parameter changes: most
    // frames run with every smoothed value constant, and that path keeps the
    // divisions and mix factors out of the loop.
    int start = 0;
    while (start < numSamples && anySmootherRamping())
        start = processRampBatch<useSine> (left, right, start, numSamples);

    if (start < numSamples)
        processSteady<useSine> (left, right, start, numSamples);
}

template <bool useSine>
int VibratoEngine::processRampBatch (float* left, float* right, int start, int numSamples) noexcept
{
    const int count = std::min (rampBatch, numSamples - start);

    // Each smoother's values come in the order the frames use them; dry/wet
    // and gain step once per channel, left first.
    float rates[rampBatch], depths[rampBatch], mixes[2 * rampBatch], gains[2 * rampBatch];
    takeValues (smoothedRate, rates, smoothedDepth, depths, count);
    takeValues (smoothedDryWet, mixes, smoothedGain, gains, 2 * count);

    float increments[rampBatch], sweeps[rampBatch];
    for (int j = 0; j < count; ++j)
    {
        increments[j] = phaseIncrement (rates[j], fs);
        sweeps[j] = sweepSeconds (depths[j], rateMin, rates[j], maxDelayMs);
    }

    const StereoRingView rings { delayLineLeft.getSamples(), delayLineRight.getSamples(),
                                 delayLineLeft.getLength(), delayLineLeft.getWritePosition() - numSamples };
    float phase = lfoPhase;

    float phases[rampBatch];
    for (int j = 0; j < count; ++j)
        phases[j] = advancePhaseBy (phase, increments[j]);

    const float sampleRate = fs;
    const float limit = delayLimit;
    int j = 0;

#if VELTRANO_VECTOR_FRAMES
    for (; j + 4 <= count; j += 4)
    {
        // Dry/wet and gain come interleaved, left then right per frame.
        const __m128 mixesA = _mm_loadu_ps (mixes + 2 * j);
        const __m128 mixesB = _mm_loadu_ps (mixes + 2 * j + 4);
        const __m128 gainsA = _mm_loadu_ps (gains + 2 * j);
        const __m128 gainsB = _mm_loadu_ps (gains + 2 * j + 4);
        const FourFrameValues four { _mm_loadu_ps (sweeps + j),
                                     _mm_shuffle_ps (mixesA, mixesB, _MM_SHUFFLE (2, 0, 2, 0)),
                                     _mm_shuffle_ps (mixesA, mixesB, _MM_SHUFFLE (3, 1, 3, 1)),
                                     _mm_shuffle_ps (gainsA, gainsB, _MM_SHUFFLE (2, 0, 2, 0)),
                                     _mm_shuffle_ps (gainsA, gainsB, _MM_SHUFFLE (3, 1, 3, 1)) };
        renderFourFrames<useSine> (phases + j, sineTable, four, sampleRate, limit, rings, left, right, start + j);
    }
#endif

    for (; j < count; ++j)
    {
        const int i = start + j;
        const float dry0 = left[i];
        const float dry1 = right[i];

        const float lfo = lfoAt<useSine> (sineTable, phases[j]);
        const float delaySamples = pinDelay (sweeps[j] * lfo * sampleRate, limit);

        float wet0, wet1;
        rings.read (i, delaySamples, wet0, wet1);

        left[i] = mixDryWet (dry0, wet0, mixes[2 * j]) * gains[2 * j];
        right[i] = mixDryWet (dry1, wet1, mixes[2 * j + 1]) * gains[2 * j + 1];
    }

    lfoPhase = phase;
    return start + count;
}

template <bool useSine>
void VibratoEngine::processSteady (float* left, float* right, int start, int numSamples) noexcept
{
    // No smoother moves: each one's next value is its target for every frame.
    const float rate = smoothedRate.getTargetValue();
    const float increment = phaseIncrement (rate, fs);
    const SteadyValues values { sweepSeconds (smoothedDepth.getTargetValue(), rateMin, rate, maxDelayMs),
                                fs, delayLimit, smoothedDryWet.getTargetValue(), smoothedGain.getTargetValue() };

    const StereoRingView rings { delayLineLeft.getSamples(), delayLineRight.getSamples(),
                                 delayLineLeft.getLength(), delayLineLeft.getWritePosition() - numSamples };
    float phase = lfoPhase;

    // The phase is the only value carried from frame to frame. Running it
    // ahead for a batch leaves the frames independent of each other, so they
    // can go four at a time.
    for (int begin = start; begin < numSamples; begin += steadyBatch)
    {
        const int count = std::min (steadyBatch, numSamples - begin);

        float phases[steadyBatch];
        for (int j = 0; j < count; ++j)
            phases[j] = advancePhaseBy (phase, increment);

        int j = 0;
#if VELTRANO_VECTOR_FRAMES
        const __m128 mix = _mm_set1_ps (values.mix);
        const __m128 gain = _mm_set1_ps (values.gain);
        const FourFrameValues four { _mm_set1_ps (values.sweep), mix, mix, gain, gain };
        for (; j + 4 <= count; j += 4)
            renderFourFrames<useSine> (phases + j, sineTable, four, values.sampleRate, values.limit,
                                       rings, left, right, begin + j);
#endif
        for (; j < count; ++j)
            renderFrame<useSine> (phases[j], sineTable, values, rings, left, right, begin + j);
    }

    lfoPhase = phase;
}
