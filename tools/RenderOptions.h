#pragma once

#include <juce_core/juce_core.h>

#include <map>

// What one run of veltrano-render was asked to do, as parsed from its command
// line. Parameter values are in host units (Hz, %, dB; shape 0 or 1), keyed by
// parameter ID; a parameter that is not listed keeps the plug-in's default.
struct RenderOptions
{
    juce::String inputPath;       // empty with --demo
    juce::String outputPath;      // empty: derived from the input's name
    juce::String spectrogramPath; // empty: no picture
    bool demo = false;
    bool force = false;
    bool showHelp = false;
    std::map<juce::String, float> parameterValues;
};
