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

    using Progress = std::function<void (double fractionDone)>;

    // Values in host units, keyed by parameter ID. Each goes through its
    // parameter's normalised range, so the processor ends up with exactly the
    // value a host automating it to that number would give it.
    static void setParameters (VeltranoAudioProcessor& processor, const std::map<juce::String, float>& values);

    // Returns the processed copy of a two-channel input, the same length: the
    // processor reports no tail, so nothing follows the input's last sample.
    static juce::AudioBuffer<float> render (VeltranoAudioProcessor& processor,
                                            const juce::AudioBuffer<float>& input,
                                            double sampleRate,
                                            const Progress& progress = {});
};
