#pragma once

#include "processor/VeltranoAudioProcessor.h"
#include "tools/OutputFormat.h"

#include <atomic>

// One file's render, from its input to its finished output (and picture),
// streamed a chunk at a time. Runs on a worker thread with a processor of its
// own that the caller created and set up.
class RenderJob
{
public:
    struct Task
    {
        juce::File input; // ignored with demo
        bool demo = false;
        juce::File output;
        juce::File spectrogram; // none if it is the default File()
        OutputFormat format;
        bool replaceExisting = false;
        bool tail = false; // render on, on silence, for the tail of the settings
    };

    // Written by the worker, read by whoever draws the progress.
    struct Progress
    {
        std::atomic<double> secondsDone { 0.0 };
        std::atomic<double> secondsTotal { -1.0 }; // known once the input is open
    };

    struct Outcome
    {
        juce::String written; // a summary line for each file written
        juce::String error;   // one line; empty if all went well

        bool succeeded() const noexcept { return error.isEmpty(); }
    };

    // parameterSummary ends each summary line: the values the processor has.
    static Outcome run (const Task& task, VeltranoAudioProcessor& processor, const juce::String& parameterSummary,
                        Progress& progress);

    // The input's length in seconds from its header, or a negative number
    // if it cannot be opened; the run itself reports why.
    static double probeSeconds (const Task& task);
};
