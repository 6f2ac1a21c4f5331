#pragma once

#include "processor/VeltranoAudioProcessor.h"

#include <functional>
#include <map>

// Drives a VeltranoAudioProcessor the way an offline bounce in a host does:
// parameters set through the parameter objects, prepare at the file's rate,
// then fixed-size blocks processed in place.
class OfflineRenderer
{
public:
    static constexpr int blockSize = 512;

    // Audio is read and written in pieces of this many frames, a whole number
    // of blocks, so that the processor sees the same blocks however the
    // signal arrives: file I/O in large pieces, memory that does not grow
    // with the file.
    static constexpr int chunkSize = 32 * blockSize;

    using Progress = std::function<void (double fractionDone)>;

    // Fill the first numFrames frames of the two-channel chunk with the next
    // input frames.
    using Source = std::function<juce::Result (juce::AudioBuffer<float>& chunk, int numFrames)>;
    // Take the first numFrames processed frames of the chunk.
    using Sink = std::function<juce::Result (const juce::AudioBuffer<float>& chunk, int numFrames)>;

    // Values in host units, keyed by parameter ID. Each goes through its
    // parameter's normalised range, so the processor ends up with exactly the
    // value a host automating it to that number would give it.
    static void setParameters (VeltranoAudioProcessor& processor, const std::map<juce::String, float>& values);

    // Streams length frames from source through the processor into sink.
    // Stops at the first failure of either and returns it. A render that
    // wants the tail asks for more frames than the input has and has source
    // give silence past the input's end (see RenderJob).
    static juce::Result renderStream (VeltranoAudioProcessor& processor,
                                      double sampleRate,
                                      juce::int64 length,
                                      const Source& source,
                                      const Sink& sink,
                                      const Progress& progress = {});

    // Returns the processed copy of a two-channel input, the same length.
    static juce::AudioBuffer<float> render (VeltranoAudioProcessor& processor,
                                            const juce::AudioBuffer<float>& input,
                                            double sampleRate,
                                            const Progress& progress = {});
};
