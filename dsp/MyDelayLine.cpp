#include "dsp/MyDelayLine.h"

#include <algorithm>

MyDelayLine::MyDelayLine (int lengthInSamples)
{
    resize (lengthInSamples);
}

void MyDelayLine::writeBlock (const juce::AudioBuffer<float>& source, int channel)
{
    writeBlock (source.getReadPointer (channel), source.getNumSamples());
}

void MyDelayLine::writeBlock (const float* source, int numSamples) noexcept
{
    written = (int) std::min ((long long) written + numSamples, (long long) length);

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

void MyDelayLine::resize (int lengthInSamples)
{
    // A fresh zeroed block rather than clearing the old one: clearing would
    // touch every page, making the whole ring resident before any audio
    // reaches it. The extra sample is the wrap copy.
    if (lengthInSamples > capacity)
    {
        ring.free();
        ring.calloc ((size_t) lengthInSamples + 1);
        capacity = lengthInSamples;
    }

    length = lengthInSamples;
    writePosition = 0;
    written = 0;
}
