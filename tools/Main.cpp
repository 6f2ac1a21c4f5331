#include "tools/RenderCommand.h"
#include "tools/TerminalProgress.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

int main (int argc, char* argv[])
{
    // With a file size limit (ulimit -f) in force, a too-large write should
    // fail and be cleaned up like any other write error, not kill the
    // program halfway through a file.
    std::signal (SIGXFSZ, SIG_IGN);

    // The parameter tree runs a timer, which needs a message manager; no
    // window or display is ever opened.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return RenderCommand::run (arguments, std::cout, std::cerr, TerminalProgress::stderrIsTerminal());
}
