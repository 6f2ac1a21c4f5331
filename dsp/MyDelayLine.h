#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// One channel's ring buffer. A block is written whole, then read back at
// fractional delays relative to the samples of that block.
//
// Silencing the ring clears nothing: the ring counts the samples written since
// (getWritten), and every sample older than those reads as silence. A reader
// that can reach further back than that count masks what it reads
// (frames::StereoRingView); one that cannot reads the ring as it is. Either
// way the result is bit for bit what a cleared ring gives, and a host's stop
// or restart costs the same whatever the ring's length.
class MyDelayLine
{
public:
    // Empty until resized: the engine sizes its rings when it is prepared.
    MyDelayLine() = default;
    explicit MyDelayLine (int lengthInSamples);

    void writeBlock (const juce::AudioBuffer<float>& source, int channel);
    void writeBlock (const float* source, int numSamples) noexcept;

    // Makes the ring lengthInSamples long and silent, writing next at its
    // start. A ring that is long enough already keeps its memory and uses
    // the first lengthInSamples of it; a longer one allocates, so never call
    // it while processing. The memory comes zeroed from the system, so pages
    // that have never been written cost an instance nothing until it reaches
    // them.
    void resize (int lengthInSamples);

    // Silences the ring in place, keeping its length and touching none of
    // its memory: a host may ask for it from its audio thread.
    void silence() noexcept { written = 0; }

    int getLength() const noexcept { return length; }
    int getCapacity() const noexcept { return capacity; }

    // Samples written since the ring was last silenced, up to its length: the
    // newest getWritten() samples are audio, anything older is silence.
    int getWritten() const noexcept { return written; }

    // The length samples, then a copy of the first: the sample after index q
    // is always at q + 1, so an interpolating reader can fetch both as a pair.
    // Samples older than getWritten() hold whatever was there before the last
    // silence.
    const float* getSamples() const noexcept { return ring; }
    int getWritePosition() const noexcept { return writePosition; }

private:
    juce::HeapBlock<float, true> ring; // throws std::bad_alloc when the system has no memory
    int capacity = 0;
    int length = 0;
    int writePosition = 0;
    int written = 0;
};
