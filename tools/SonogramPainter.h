#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

// Draws the spectrograms of the input and the output side by side. Frequency
// runs linearly from 0 Hz at the bottom to topFrequency (or Nyquist) at the
// top: a vibrato moves every partial by the same ratio, so on a linear scale
// the higher partials swing visibly wider, which makes the effect obvious.
class SonogramPainter
{
public:
    static constexpr int panelHeight = 400;
    static constexpr double topFrequency = 8000.0;
    static constexpr float floorDecibels = -100.0f; // drawn black

    // Both buffers stereo (or mono) at sampleRate; the mid signal is drawn.
    static juce::Image paint (const juce::AudioBuffer<float>& input,
                              const juce::AudioBuffer<float>& output,
                              double sampleRate);

    // One spectrogram, width columns by panelHeight rows, time left to right.
    static juce::Image paintPanel (const juce::AudioBuffer<float>& audio, double sampleRate, int width);

    // Columns per panel: about 160 per second, within readable limits.
    static int panelWidthFor (int numSamples, double sampleRate);

    // Highest frequency shown: topFrequency, or Nyquist below it.
    static double shownFrequency (double sampleRate);
};
