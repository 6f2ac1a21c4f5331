#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Reads a whole audio file into memory as the stereo signal the plug-in
// processes: a mono file is copied to both channels, more than two channels
// is refused rather than silently mixed or dropped.
class InputLoader
{
public:
    struct Result
    {
        juce::AudioBuffer<float> audio; // always two channels on success
        double sampleRate = 0.0;
        int fileChannels = 0;
        juce::String error; // empty on success

        bool ok() const noexcept { return error.isEmpty(); }
    };

    static Result load (const juce::File& file);
};
