// Prints how many frames of silence a host ran through the plug-in before
// the audio of its output, so that veltrano-render can be checked against
// that output bit for bit.
//
//   veltrano-find-lead HOST_OUTPUT INPUT [--max-lead FRAMES] -- RENDER_OPTIONS...
//
// RENDER_OPTIONS are veltrano-render's parameter options (--rate 5 --depth 50).
// Prints the lead and exits 0, or says that no lead up to FRAMES gives the
// host's output and exits 1; exits 2 on a wrong command line or file.

#include "LeadFinder.h"

#include "tools/AudioInput.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tools/CommandLineParser.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace
{
bool readWhole (const juce::String& path, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::String error;
    const auto input = AudioInput::open (juce::File::getCurrentWorkingDirectory().getChildFile (path), error);
    if (input == nullptr || input->getLength() > std::numeric_limits<int>::max())
    {
        std::cerr << path << ": " << (error.isEmpty() ? juce::String ("too long") : error) << "\n";
        return false;
    }
    audio.setSize (2, (int) input->getLength());
    sampleRate = input->getSampleRate();
    if (const auto result = input->readNext (audio, audio.getNumSamples()); result.failed())
    {
        std::cerr << path << ": " << result.getErrorMessage() << "\n";
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter tree starts a timer, which needs the framework running.
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray ours, renderOptions;
    bool afterSeparator = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (! afterSeparator && argument == "--")
            afterSeparator = true;
        else
            (afterSeparator ? renderOptions : ours).add (argument);
    }

    int maxLead = 48000 * 60;
    if (const int at = ours.indexOf ("--max-lead"); at >= 0 && at + 1 < ours.size())
    {
        maxLead = ours[at + 1].getIntValue();
        ours.removeRange (at, 2);
    }
    if (ours.size() != 2)
    {
        std::cerr << "usage: veltrano-find-lead HOST_OUTPUT INPUT [--max-lead FRAMES] -- RENDER_OPTIONS...\n";
        return 2;
    }

    VeltranoAudioProcessor processor;
    renderOptions.add ("input.wav");
    const auto parsed = CommandLineParser::parse (renderOptions, processor.getValueTreeState());
    if (! parsed.ok())
    {
        std::cerr << parsed.error << "\n";
        return 2;
    }

    juce::AudioBuffer<float> host, input;
    double hostRate = 0.0, inputRate = 0.0;
    if (! readWhole (ours[0], host, hostRate) || ! readWhole (ours[1], input, inputRate))
        return 2;
    if (hostRate != inputRate)
    {
        std::cerr << "the host's output is at " << hostRate << " Hz, the input at " << inputRate << " Hz\n";
        return 2;
    }

    std::optional<LeadFinder::NearMiss> nearMiss;
    const auto lead = LeadFinder::find (host, input, LeadFinder::Settings { inputRate, parsed.options.parameterValues },
                                        maxLead, &nearMiss);
    if (! lead)
    {
        std::cout << "no lead up to " << maxLead << " frames gives the host's output";
        if (nearMiss)
            std::cout << "; a lead of " << nearMiss->lead << " gives its first " << nearMiss->firstDifferentFrame
                      << " of " << std::min (host.getNumSamples(), input.getNumSamples()) << " frames";
        std::cout << "\n";
        return 1;
    }
    std::cout << *lead << "\n";
    return 0;
}
