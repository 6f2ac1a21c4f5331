#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in test signal of --demo: an A major chord of band-limited
// sawtooth-like tones. Rich in steady partials, so a vibrato shows up in a
// spectrogram as every partial wobbling, wider the higher it is.
class DemoSignal
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr double seconds = 4.0;

    // Used for --demo when the command line leaves them out: a clearly
    // audible singer's vibrato, about +-80 cents at 5 Hz.
    static constexpr float rateHz = 5.0f;
    static constexpr float depthPercent = 3.0f;

    // Stereo, both channels the same, peak 0.5.
    static juce::AudioBuffer<float> make();
};
