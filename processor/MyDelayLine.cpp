/*
 * Keeps one channel's samples in a ring with an extra float behind it that mirrors the first.
 * writeBlock advances writePosition around the ring and ensureLength moves the contents into a
 * larger one; both refresh the mirror last, since either can change the first sample.
 */
#include "processor/MyDelayLine.h"

#include <algorithm>

MyDelayLine::MyDelayLine (int lengthInSamples)
    : buffer (1, lengthInSamples + 1),
      length (lengthInSamples)
{
    buffer.clear();
    ring = buffer.getWritePointer (0);
}

void MyDelayLine::writeBlock (const juce::AudioBuffer<float>& source, int channel)
{
    writeBlock (source.getReadPointer (channel), source.getNumSamples());
}

void MyDelayLine::writeBlock (const float* source, int numSamples) noexcept
{
    // Two straight copies instead of a wrap test per sample.
    while (numSamples > 0)
    {
        const int run = std::min (numSamples, length - writePosition);
        std::copy (source, source + run, ring + writePosition);
        source += run;
        numSamples -= run;
        writePosition += run;
        if (writePosition == length)
            writePosition = 0;
    }

    ring[length] = ring[0];
}

void MyDelayLine::ensureLength (int minimumLength)
{
    if (minimumLength <= length)
        return;

    juce::AudioBuffer<float> grown (1, minimumLength + 1);
    grown.clear();
    auto* target = grown.getWritePointer (0);

    // Oldest sample first, so the newest ends just before the new write position.
    const int older = length - writePosition;
    std::copy (ring + writePosition, ring + length, target);
    std::copy (ring, ring + writePosition, target + older);

    buffer = std::move (grown);
    ring = buffer.getWritePointer (0);
    // Writing resumes right behind the old contents: with length 4 and writePosition 1, samples 1,
    // 2, 3, 0 land at 0 to 3 and the next goes to 4.
    writePosition = length;
    length = minimumLength;
    ring[length] = ring[0];
}
