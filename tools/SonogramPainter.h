#pragma once

#include "tools/SonogramColumns.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

// The spectrograms of the input and the output side by side, with frequency
// and time axes, built while the render streams past. A vibrato moves every
// partial by the same ratio, so on the linear frequency scale the higher
// partials swing visibly wider, which makes the effect obvious.
class SonogramPainter
{
public:
    static constexpr int panelHeight = SonogramColumns::height;

    SonogramPainter (juce::int64 length, double sampleRate);

    void addInput (const juce::AudioBuffer<float>& audio, int numFrames) { input.add (audio, numFrames); }
    void addOutput (const juce::AudioBuffer<float>& audio, int numFrames) { output.add (audio, numFrames); }

    // The finished picture; call once, after the whole signal went past.
    juce::Image paint();

    // Whole signals at once, for callers that have them in memory.
    static juce::Image paint (const juce::AudioBuffer<float>& input,
                              const juce::AudioBuffer<float>& output,
                              double sampleRate);
    static juce::Image paintPanel (const juce::AudioBuffer<float>& audio, double sampleRate, int width);

    // Columns per panel: about 160 per second, within readable limits.
    static int panelWidthFor (juce::int64 numSamples, double sampleRate);

    static double shownFrequency (double sampleRate) { return SonogramColumns::shownFrequency (sampleRate); }

    // Seconds between labelled ticks on a time axis this long: a round step
    // giving a handful of ticks.
    static double timeTickStep (double seconds);

    // Where the panels sit in the picture.
    static constexpr int axisWidth = 46; // frequency labels left of each panel
    static constexpr int titleHeight = 28;
    static constexpr int timeAxisHeight = 24;
    static constexpr int margin = 12;

private:
    const juce::int64 length;
    const double sampleRate;
    const int width;
    SonogramColumns input, output;
};
