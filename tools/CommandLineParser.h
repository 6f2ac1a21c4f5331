#pragma once

#include "tools/RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Turns veltrano-render's arguments into RenderOptions, or into a one-line
// error. Parameter options are checked against the processor's own ranges, so
// the tool accepts exactly what a host could set.
class CommandLineParser
{
public:
    struct Result
    {
        RenderOptions options;
        juce::String error; // empty on success

        bool ok() const noexcept { return error.isEmpty(); }
    };

    // arguments excludes the program name.
    static Result parse (const juce::StringArray& arguments,
                         const juce::AudioProcessorValueTreeState& parameters);

    static juce::String usage();
    static juce::String version();    // "veltrano-render X.Y.Z", the project's version
    static juce::String presetList(); // the factory presets, one a line, with their values
};
