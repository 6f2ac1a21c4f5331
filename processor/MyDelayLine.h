#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// One channel's ring buffer. A block is written whole, then read back at
// fractional delays relative to the samples of that block.
class MyDelayLine
{
public:
    // Empty until resized: the engine sizes its rings when it is prepared.
    MyDelayLine() = default;
    explicit MyDelayLine (int lengthInSamples);

    void writeBlock (const juce::AudioBuffer<float>& source, int channel);
    void writeBlock (const float* source, int numSamples) noexcept;

    // The sample written delayInSamples before sample sampleIndex of the block
    // most recently written (numSamples long), linearly interpolated. Callers
    // keep numSamples + |delayInSamples| + 1 within the length.
    float readInterpolated (int sampleIndex, float delayInSamples, int numSamples) const noexcept
    {
        const int k = (int) delayInSamples;
        const float frac = delayInSamples - (float) k;

        int p = writePosition - k - numSamples + sampleIndex;
        int q = p - 1;
        if (p < 0) p += length;
        if (q < 0) q += length;

        // A negative delay (rounding at a ramp's end) reads ahead and can pass
        // the end of the ring.
        if (p >= length) p -= length;
        if (q >= length) q -= length;

        return ring[p] + (ring[q] - ring[p]) * frac;
    }

    // Makes the ring lengthInSamples long and silent, writing next at its
    // start. Allocates: never call it while processing. The memory comes
    // zeroed from the system, so pages that have never been written cost an
    // instance nothing until it reaches them.
    void resize (int lengthInSamples);

    // Silences the ring in place, keeping its length: no allocation, so a
    // host may ask for it from its audio thread.
    void clear() noexcept;

    int getLength() const noexcept { return length; }

    // The length samples, then a copy of the first: the sample after index q
    // is always at q + 1, so an interpolating reader can fetch both as a pair.
    const float* getSamples() const noexcept { return ring; }
    int getWritePosition() const noexcept { return writePosition; }

private:
    juce::HeapBlock<float, true> ring; // throws std::bad_alloc when the system has no memory
    int writePosition = 0;
    int length = 0;
};
