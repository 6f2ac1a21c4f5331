#pragma once

#include "tools/RenderOptions.h"

#include <juce_core/juce_core.h>

#include <ostream>

// One run of veltrano-render, from arguments to files on disk. Reports go to
// the given streams so tests can run it in-process.
class RenderCommand
{
public:
    enum ExitCode
    {
        success = 0,
        failed = 1,    // a file could not be read, rendered or written
        usageError = 2 // the command line itself is wrong
    };

    static int run (const juce::StringArray& arguments,
                    std::ostream& out,
                    std::ostream& err,
                    bool showProgress);

    // Where an input's output goes when -o is not given: in outputDirectory
    // (or, if that is empty, next to the input) as NAME-veltrano plus the
    // format's extension; veltrano-demo.wav (or .flac, .aiff) in the working
    // directory for the demo.
    static juce::File defaultOutputFor (const juce::String& inputPath,
                                        const RenderOptions& options,
                                        const juce::File& workingDirectory);
};
