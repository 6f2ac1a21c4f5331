#pragma once

#include "tools/OutputFormat.h"

#include <juce_core/juce_core.h>

#include <map>

// What one run of veltrano-render was asked to do, as parsed from its command
// line. Parameter values are in host units (Hz, %, dB; shape 0 or 1), keyed by
// parameter ID; a parameter that is not listed keeps the plug-in's default.
struct RenderOptions
{
    juce::StringArray inputPaths; // empty with --demo
    juce::String outputPath;      // empty: derived from the input's name
    juce::String outputDirectory; // empty: next to each input
    juce::String spectrogramPath; // empty: no picture
    juce::String presetName;      // as found in the table; empty: none
    OutputFormat format;
    int jobs = 0; // files rendered at once; 0: one per core
    bool demo = false;
    bool force = false;
    bool showHelp = false;
    bool showVersion = false;
    bool listPresets = false;
    bool tail = false; // go on past each input's end for the effect's tail
    std::map<juce::String, float> parameterValues;
};
