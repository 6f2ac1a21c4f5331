/*
 * Synthesises the chord in double precision, fades both ends, then scales it to a fixed peak and
 * copies it to both channels. Two passes are needed because the scale factor depends on the
 * largest faded sample, known only once the whole signal exists.
 */
#include "tools/DemoSignal.h"

#include <cmath>

namespace
{
constexpr double chordHz[] = { 220.0, 277.18, 329.63 }; // A3, C#4, E4
constexpr double highestPartialHz = 7500.0;
constexpr double fadeSeconds = 0.02; // no clicks at the ends
constexpr double peak = 0.5;

double chordSample (double t)
{
    double sum = 0.0;
    // Partial k has amplitude 1/k. The strict limit gives 220 Hz 34 partials, since 35 * 220 =
    // 7700 is too high.
    for (const double fundamental : chordHz)
        for (int k = 1; k * fundamental < highestPartialHz; ++k)
            sum += std::sin (juce::MathConstants<double>::twoPi * k * fundamental * t) / k;
    return sum;
}

double fadeGain (int index, int length, int fadeLength)
{
    // The first and last index both give 0, so the signal starts and ends at exactly zero.
    const int fromEdge = std::min (index, length - 1 - index);
    return fromEdge >= fadeLength ? 1.0 : (double) fromEdge / fadeLength;
}
} // namespace

juce::AudioBuffer<float> DemoSignal::make()
{
    const int length = (int) (sampleRate * seconds);
    const int fadeLength = (int) (sampleRate * fadeSeconds);

    std::vector<double> mono ((size_t) length);
    double largest = 0.0;
    for (int i = 0; i < length; ++i)
    {
        mono[(size_t) i] = chordSample (i / sampleRate) * fadeGain (i, length, fadeLength);
        largest = std::max (largest, std::abs (mono[(size_t) i]));
    }

    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto sample = (float) (mono[(size_t) i] * peak / largest);
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, sample);
    }
    return buffer;
}
