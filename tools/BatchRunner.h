#pragma once

#include "tools/RenderJob.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Renders a list of files, several at once on worker threads, and reports
// each as it finishes: its summary line on out, or its error on err, while
// the others go on. Processors are made and destroyed on the calling
// thread, which also draws the progress bar.
class BatchRunner
{
public:
    struct Entry
    {
        RenderJob::Task task;
        juce::String label;   // the name the progress bar shows
        juce::String refusal; // set when the file was refused before rendering
    };

    using ProcessorFactory = std::function<std::unique_ptr<VeltranoAudioProcessor>()>;

    // Returns the number of files that failed.
    static int run (const std::vector<Entry>& entries,
                    int jobs,
                    const ProcessorFactory& makeProcessor,
                    const juce::String& parameterSummary,
                    std::ostream& out,
                    std::ostream& err,
                    bool showProgress);
};
