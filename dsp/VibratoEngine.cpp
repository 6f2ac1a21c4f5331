#include "dsp/VibratoEngine.h"

#include "dsp/EngineFunctions.h"
#include "dsp/FrameKernels.h"
#include "dsp/WideFrameKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// A host that never prepares, or prepares with nonsense, gets the rate a VST3
// component assumes before setupProcessing.
constexpr double fallbackSampleRate = 44100.0;

bool isUsableSampleRate (double sampleRate)
{
    return std::isfinite (sampleRate) && sampleRate >= 1.0;
}

// The rate the LFO and the delay run at for a host's sample rate.
float engineRate (double sampleRate)
{
    return wholeHertz (isUsableSampleRate (sampleRate) ? sampleRate : fallbackSampleRate);
}

// No reachable delay exceeds it. The longest nominal delay is 5 s; rounding in
// the rate ramp can push the ratio rateMin / rate a hair above 1, hence the
// margin. Reads are pinned under it, so NaN and worse stay inside the rings.
float delayLimitAt (float fs)
{
    return msToSeconds (VibratoEngine::maxDelayMs) * fs * 1.01f + 2.0f;
}

// Samples behind the write position that a read at the limit can touch: the
// older of the two interpolated samples, and one more for the rounding.
int delayReachAt (float fs)
{
    return (int) delayLimitAt (fs) + 2;
}

} // namespace

bool VibratoEngine::cpuHasWideFrames() noexcept
{
    return wideframes::available();
}

VibratoEngine::VibratoEngine (float rateMinimumHz, bool useWideFrames)
    : VibratoEngine (rateMinimumHz, SpeedPaths { useWideFrames })
{
}

VibratoEngine::VibratoEngine (float rateMinimumHz, SpeedPaths paths)
    : wideFrames (paths.wideFrames && cpuHasWideFrames()),
      rampRuns (wideFrames && paths.rampRuns),
      rangeProof (wideFrames && paths.rangeProof),
      rateMin (rateMinimumHz)
{
    // The rings wait for prepare, which knows the rate they must serve: a
    // host creates and discards instances freely (scanning, loading a
    // session), and each would otherwise allocate rings for a rate it never
    // uses.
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

    fs = engineRate (rate);
    delayLimit = delayLimitAt (fs);

    // Silent rings: nothing from before a host stopped and restarted
    // processing is heard again, and the rings are only as long as this rate
    // needs.
    const int ringLength = ringLengthFor (rate);
    delayLineLeft.resize (ringLength);
    delayLineRight.resize (ringLength);
    longestChunk = ringLength - delayReachAt (fs);
}

void VibratoEngine::clear() noexcept
{
    delayLineLeft.silence();
    delayLineRight.silence();
}

int VibratoEngine::ringLengthFor (double sampleRate) noexcept
{
    return delayReachAt (engineRate (sampleRate)) + minimumChunk;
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
    {
        // The power function costs more than the rest of a block's setup
        // (the Windows runtime's several times glibc's), and the volume
        // seldom moves: it is converted only when it does.
        if (! (p.volumeDb == gainVolumeDb))
        {
            gainVolumeDb = p.volumeDb;
            gainForVolume = dbToGain (p.volumeDb);
        }
        smoothedGain.setTargetValue (gainForVolume);
    }
}

void VibratoEngine::process (juce::AudioBuffer<float>& buffer, const VibratoParameters& parameters) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), parameters);
}

void VibratoEngine::process (float* left, float* right, int numSamples, const VibratoParameters& parameters) noexcept
{
    // A host that processes before it prepares gets its audio back as it was,
    // and the engine starts, once prepared, as a new one would.
    if (! isPrepared())
        return;

    setTargets (parameters);

    const bool useSine = ! shapeSelectsTriangle (parameters.shape);

    // Each pass writes its samples into the rings before reading any of them.
    // Splitting a block gives the same samples as one pass would, as long as
    // one pass plus the delay fits the ring, which longestChunk guarantees.
    for (int start = 0; start < numSamples; start += longestChunk)
    {
        const int count = std::min (longestChunk, numSamples - start);
        processChunk (left + start, right + start, count, useSine);
    }

    publishTail();
}

void VibratoEngine::publishTail() noexcept
{
    // A ramp moves in a straight line from the current value to the target,
    // so the deepest, slowest sweep still to come is at one end or the other.
    const float depth = std::max (smoothedDepth.getCurrentValue(), smoothedDepth.getTargetValue());
    const float rate = std::min (smoothedRate.getCurrentValue(), smoothedRate.getTargetValue());
    publishedTail.store (tailSamples (depth, rateMin, rate, maxDelayMs, fs), std::memory_order_relaxed);
}

int VibratoEngine::tailSamplesFor (const VibratoParameters& parameters, double sampleRate) const noexcept
{
    return tailSamples (percentToFraction (parameters.depthPercent), rateMin, parameters.rateHz, maxDelayMs,
                        engineRate (sampleRate));
}

void VibratoEngine::processChunk (float* left, float* right, int numSamples, bool useSine) noexcept
{
    delayLineLeft.writeBlock (left, numSamples);
    delayLineRight.writeBlock (right, numSamples);

    // Only a pass within one sweep of the rings' last silence needs its reads
    // masked.
    const bool reachesSilence = readsMayReachSilence (numSamples);

    if (useSine)
        reachesSilence ? processFrames<true, true> (left, right, numSamples)
                       : processFrames<true, false> (left, right, numSamples);
    else
        reachesSilence ? processFrames<false, true> (left, right, numSamples)
                       : processFrames<false, false> (left, right, numSamples);
}

bool VibratoEngine::readsMayReachSilence (int numSamples) const noexcept
{
    const int written = delayLineLeft.getWritten();
    if (written >= delayLineLeft.getLength())
        return false;

    // The LFO peaks at 1, so no delay of the pass exceeds its longest sweep
    // times the sample rate. While rate or depth ramp, their values lie
    // between where they are and where they go, give or take the rounding
    // of the steps, which a ramp of a few tens of thousands of steps keeps
    // well within the 1 % margin. A depth that may dip under zero (a ramp
    // towards it) reads ahead of the newest sample, into the oldest ones.
    const bool depthRamps = smoothedDepth.isSmoothing(), rateRamps = smoothedRate.isSmoothing();
    const float depthFrom = smoothedDepth.getCurrentValue(), depthTo = smoothedDepth.getTargetValue();
    const float rateFrom = smoothedRate.getCurrentValue(), rateTo = smoothedRate.getTargetValue();
    const float lowestDepth = depthRamps ? std::min (depthFrom, depthTo) - 0.01f * std::max (depthFrom, depthTo) : depthTo;
    const float highestDepth = depthRamps ? 1.01f * std::max (depthFrom, depthTo) : depthTo;
    const float lowestRate = rateRamps ? 0.99f * std::min (rateFrom, rateTo) : rateTo;

    if (! (lowestDepth >= 0.0f && lowestRate > 0.0f))
        return true;

    const float longest = frames::sweepSeconds (highestDepth, rateMin, lowestRate, maxDelayMs) * fs;
    if (! (longest >= 0.0f))
        return true;

    // Frame 0's older sample lies numSamples + whole delay back.
    const int farthest = (int) std::min (longest, delayLimit) + (depthRamps || rateRamps ? 1 : 0);
    return numSamples + farthest >= written;
}

bool VibratoEngine::anySmootherRamping() const noexcept
{
    return smoothedRate.isSmoothing() || smoothedDepth.isSmoothing()
           || smoothedDryWet.isSmoothing() || smoothedGain.isSmoothing();
}

template <bool useSine, bool reachesSilence>
void VibratoEngine::processFrames (float* left, float* right, int numSamples) noexcept
{
    // Ramps are short next to the time between parameter changes: most
    // frames run with every smoothed value constant, and that path keeps the
    // divisions and mix factors out of the loop.
    int start = 0;
    while (start < numSamples && anySmootherRamping())
        start = processRampBatch<useSine, reachesSilence> (left, right, start, numSamples);

    if (start < numSamples)
        processSteady<useSine, reachesSilence> (left, right, start, numSamples);
}

frames::Pass VibratoEngine::passOver (float* left, float* right, int numSamples) const noexcept
{
    const int length = delayLineLeft.getLength(), writePosition = delayLineLeft.getWritePosition();
    const frames::StereoRingView rings { delayLineLeft.getSamples(), delayLineRight.getSamples(), length,
                                         writePosition - numSamples, (writePosition > 0 ? writePosition : length) - 1,
                                         delayLineLeft.getWritten() };
    return { sineTable, rings, fs, delayLimit, left, right };
}

template <bool useSine, bool reachesSilence>
int VibratoEngine::processRampBatch (float* left, float* right, int start, int numSamples) noexcept
{
    const int count = std::min (frames::rampBatch, numSamples - start);

    const auto pass = passOver (left, right, numSamples);
    float phase = lfoPhase;
    int j = 0;

    // Rate and depth step once per frame, dry/wet and gain once per channel,
    // left first: two consecutive values per frame. Where every smoother's
    // values form a run, the wide kernel works them out in registers.
    frames::RampRuns runs;
    const bool rateRun = rampRuns && smoothedRate.takeRun (count, runs.rate);
    const bool depthRun = rampRuns && smoothedDepth.takeRun (count, runs.depth);
    const bool mixRun = rampRuns && smoothedDryWet.takeRun (2 * count, runs.mix);
    const bool gainRun = rampRuns && smoothedGain.takeRun (2 * count, runs.gain);

    const bool allRuns = rateRun && depthRun && mixRun && gainRun;

    if (allRuns)
        j = wideframes::renderRamp<useSine, reachesSilence> (pass, phase, runs, rateMin, maxDelayMs, start, count);

    // The values of the frames left to render.
    frames::RampValues ramp;
    valuesFrom (smoothedRate, rateRun, runs.rate, ramp.rates, j, count);
    valuesFrom (smoothedDepth, depthRun, runs.depth, ramp.depths, j, count);
    valuesFrom (smoothedDryWet, mixRun, runs.mix, ramp.mixes, 2 * j, 2 * count);
    valuesFrom (smoothedGain, gainRun, runs.gain, ramp.gains, 2 * j, 2 * count);

    if (wideFrames && ! allRuns)
        j = wideframes::renderRamp<useSine, reachesSilence> (pass, phase, ramp, rateMin, maxDelayMs, start, count);

    float phases[frames::rampBatch], sweeps[frames::rampBatch];
    for (int k = j; k < count; ++k)
    {
        phases[k] = frames::advancePhaseBy (phase, frames::phaseIncrement (ramp.rates[k], fs));
        sweeps[k] = frames::sweepSeconds (ramp.depths[k], rateMin, ramp.rates[k], maxDelayMs);
    }

#if VELTRANO_FOUR_FRAMES
    for (; j + 4 <= count; j += 4)
        frames::renderFourFrames<useSine, reachesSilence> (
            pass, phases + j, frames::FourFrameValues::load (sweeps + j, ramp.mixes + 2 * j, ramp.gains + 2 * j),
            start + j);
#endif

    for (; j < count; ++j)
    {
        const frames::FrameValues values { sweeps[j], ramp.mixes[2 * j], ramp.mixes[2 * j + 1],
                                           ramp.gains[2 * j], ramp.gains[2 * j + 1] };
        frames::renderFrame<useSine, reachesSilence> (pass, phases[j], values, start + j);
    }

    lfoPhase = phase;
    return start + count;
}

void VibratoEngine::valuesFrom (Smoother& smoother, bool taken, const Smoother::Run& run,
                                float* out, int from, int to) noexcept
{
    // Without a run the smoother hands out its values from the batch's first.
    jassert (taken || from == 0);
    if (taken)
        run.write (out, from, to);
    else
        smoother.take (out, to);
}

template <bool useSine, bool reachesSilence>
void VibratoEngine::processSteady (float* left, float* right, int start, int numSamples) noexcept
{
    // No smoother moves: each one's next value is its target for every frame.
    const float rate = smoothedRate.getTargetValue();
    const float increment = frames::phaseIncrement (rate, fs);
    const float mix = smoothedDryWet.getTargetValue();
    const float gain = smoothedGain.getTargetValue();
    const frames::FrameValues values { frames::sweepSeconds (smoothedDepth.getTargetValue(), rateMin, rate, maxDelayMs),
                                       mix, mix, gain, gain };

    const auto pass = passOver (left, right, numSamples);
    float phase = lfoPhase;

    if (wideFrames)
        start = wideframes::renderSteady<useSine, reachesSilence> (pass, phase, increment, values, start, numSamples,
                                                                   rangeProof);

    // The phase is the only value carried from frame to frame. Running it
    // ahead for a batch leaves the frames independent of each other, so they
    // can go four at a time.
    for (int begin = start; begin < numSamples; begin += frames::steadyBatch)
    {
        const int count = std::min (frames::steadyBatch, numSamples - begin);

        float phases[frames::steadyBatch];
        for (int j = 0; j < count; ++j)
            phases[j] = frames::advancePhaseBy (phase, increment);

        int j = 0;
#if VELTRANO_FOUR_FRAMES
        const auto four = frames::FourFrameValues::broadcast (values);
        for (; j + 4 <= count; j += 4)
            frames::renderFourFrames<useSine, reachesSilence> (pass, phases + j, four, begin + j);
#endif
        for (; j < count; ++j)
            frames::renderFrame<useSine, reachesSilence> (pass, phases[j], values, begin + j);
    }

    lfoPhase = phase;
}
