#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <complex>
#include <vector>

// One spectrogram panel built while the signal streams past: the file's
// length is known up front, so each column's analysis window is known too,
// and a column is drawn as soon as the last sample of its window has arrived.
// Only one window of the signal is ever held. Frequency runs linearly from
// 0 Hz at the bottom to the shown frequency at the top, time left to right;
// the mid signal of the channels is analysed.
class SonogramColumns
{
public:
    static constexpr int height = 400;
    static constexpr double topFrequency = 8000.0;
    static constexpr float floorDecibels = -100.0f; // drawn black

    SonogramColumns (juce::int64 length, double sampleRate, int width);

    // The next numFrames frames of the signal.
    void add (const juce::AudioBuffer<float>& audio, int numFrames);

    // Draws the columns whose windows reach past the end (zeros there) and
    // returns the panel, width by height.
    juce::Image finish();

    // Highest frequency shown: topFrequency, or Nyquist below it.
    static double shownFrequency (double sampleRate);

private:
    void push (float sample);
    void drawColumn (int x);
    juce::int64 windowEnd (int x) const;

    const juce::int64 length;
    const double sampleRate;
    const int width;
    const int fftSize;
    std::vector<float> ring; // the last fftSize samples, by index modulo fftSize
    std::vector<double> window;
    double windowSum = 0.0;
    std::vector<std::complex<double>> spectrum;
    std::vector<float> decibels;
    juce::int64 samplesSeen = 0;
    int nextColumn = 0;
    juce::int64 nextColumnEnd = 0;
    juce::Image image;
};
