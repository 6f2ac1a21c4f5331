#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

class ShortReadWatchingStream;

// The signal veltrano-render processes, read front to back a piece at a time
// so that memory does not grow with the file: a file's reader, or the demo's
// few seconds held in memory. Always delivered as stereo: a mono file is
// copied to both channels, more than two channels is refused rather than
// silently mixed or dropped.
class AudioInput
{
public:
    // A one-line reason in error when the file cannot be rendered.
    static std::unique_ptr<AudioInput> open (const juce::File& file, juce::String& error);
    static std::unique_ptr<AudioInput> fromBuffer (juce::AudioBuffer<float> audio, double sampleRate);

    ~AudioInput();

    double getSampleRate() const noexcept { return sampleRate; }
    juce::int64 getLength() const noexcept { return length; }
    int getFileChannels() const noexcept { return fileChannels; }

    // Reads the next numFrames frames (no more than are left) into the start
    // of a two-channel destination. Fails, saying at which sample, if the
    // file turns out to end before its header said it would.
    juce::Result readNext (juce::AudioBuffer<float>& destination, int numFrames);

private:
    AudioInput() = default;

    juce::Result truncatedAt (juce::int64 endedAt, bool approximately) const;

    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    ShortReadWatchingStream* watch = nullptr; // owned by reader
    bool uncompressed = false;
    bool flac = false;
    juce::AudioBuffer<float> memory;
    double sampleRate = 0.0;
    juce::int64 length = 0;
    juce::int64 position = 0;
    int fileChannels = 0;
};
