/*
 * Carries one command line through to an exit code: the arguments are parsed into RenderOptions,
 * planEntries turns these into one entry per input (or a single one for the demo), and BatchRunner
 * renders the entries. Targets are chosen and checked while planning, so a clash becomes a refusal
 * stored in its entry before any audio is processed. The processor built in run supplies the
 * parameters for parsing and later the summary text, while the rendering uses processors made by a
 * factory.
 */
#include "tools/RenderCommand.h"

#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tools/BatchRunner.h"
#include "tools/CommandLineParser.h"
#include "tools/DemoSignal.h"
#include "tools/OfflineRenderer.h"
#include "tools/SafeFileWriter.h"

#include <new>
#include <thread>

namespace
{
constexpr const char* programName = "veltrano-render";

// The demo should show a vibrato even when run without parameters; anything
// given on the command line (or by a preset) still wins.
std::map<juce::String, float> parameterValuesFor (const RenderOptions& options)
{
    // Works on a copy, and try_emplace inserts only where the key is absent. With depth given and
    // rate not, depth keeps the given value and rate gets the demo's.
    auto values = options.parameterValues;
    if (options.demo)
    {
        values.try_emplace (ParameterIds::rate, DemoSignal::rateHz);
        values.try_emplace (ParameterIds::depth, DemoSignal::depthPercent);
    }
    return values;
}

juce::String parameterSummary (VeltranoAudioProcessor& processor)
{
    // Reads the values back from the processor, so parameters left at their defaults are listed
    // too. The values must therefore be set before this is called.
    juce::StringArray parts;
    for (auto* parameter : processor.getParameters())
        parts.add (parameter->getName (64) + " " + parameter->getCurrentValueAsText());
    return parts.joinIntoString (", ");
}

// Refuses, before any work, a target that would replace an input, another
// file of this run, or (without --force) an existing file.
juce::String refusalFor (const juce::File& target, const juce::Array<juce::File>& protectedFiles,
                         const juce::Array<juce::File>& claimed, bool force)
{
    // Earlier targets of this run may not exist on disk yet, so checkTarget could not notice this
    // clash. For example, take.wav and take.flac from one directory both lead to
    // take-veltrano.wav; the first claims the name and the second is refused, even with --force.
    for (const auto& other : claimed)
        if (SafeFileWriter::isSameFile (target, other))
            return "refusing to write '" + target.getFullPathName() + "' twice in one run (inputs with the same name?)";

    // An empty string means the target may be used, which is what planEntries tests with
    // isEmpty().
    const auto check = SafeFileWriter::checkTarget (target, protectedFiles, force);
    return check.failed() ? check.getErrorMessage() : juce::String();
}

std::vector<BatchRunner::Entry> planEntries (const RenderOptions& options, const juce::File& workingDirectory)
{
    // Collected in full before the loop, so that the first entry's target is also checked against
    // the inputs that come after it. getChildFile returns an absolute path as it is, so relative
    // and absolute arguments both work.
    juce::Array<juce::File> inputs;
    for (const auto& path : options.inputPaths)
        inputs.add (workingDirectory.getChildFile (path));

    const auto outputDirectory = options.outputDirectory.isNotEmpty() ? workingDirectory.getChildFile (options.outputDirectory)
                                                                      : juce::File();
    juce::Array<juce::File> claimed;
    std::vector<BatchRunner::Entry> entries;

    // The demo has no input path, so its single pass must not index inputs or inputPaths; the
    // conditionals below see to that.
    const int count = options.demo ? 1 : inputs.size();
    for (int i = 0; i < count; ++i)
    {
        BatchRunner::Entry entry;
        auto& task = entry.task;
        task.demo = options.demo;
        task.input = options.demo ? juce::File() : inputs[i];
        task.output = options.outputPath.isNotEmpty()
                          ? workingDirectory.getChildFile (options.outputPath)
                          : RenderCommand::defaultOutputFor (options.demo ? juce::String() : options.inputPaths[i], options,
                                                             workingDirectory);
        task.format = options.format;
        task.replaceExisting = options.force;
        task.tail = options.tail;
        if (options.spectrogramPath.isNotEmpty())
            task.spectrogram = workingDirectory.getChildFile (options.spectrogramPath);
        entry.label = options.demo ? juce::String ("demo") : task.input.getFileName();

        // The default File() stands for no directory given. A missing directory is refused here
        // under its own name, and is not created.
        if (outputDirectory != juce::File() && ! outputDirectory.isDirectory())
            entry.refusal = "the output directory '" + outputDirectory.getFullPathName() + "' does not exist";
        else
            entry.refusal = refusalFor (task.output, inputs, claimed, options.force);

        // Claimed even if the entry was refused, and before the picture is checked, so a picture
        // named like its own audio output is refused too.
        claimed.add (task.output);
        if (entry.refusal.isEmpty() && task.spectrogram != juce::File())
            entry.refusal = refusalFor (task.spectrogram, inputs, claimed, options.force);
        claimed.add (task.spectrogram);

        entries.push_back (std::move (entry));
    }
    return entries;
}

int runParsed (const RenderOptions& options, VeltranoAudioProcessor& parametersShown, std::ostream& out, std::ostream& err,
               bool showProgress)
{
    // Must stay alive until BatchRunner::run returns, because makeProcessor holds a reference to
    // it.
    const auto values = parameterValuesFor (options);
    OfflineRenderer::setParameters (parametersShown, values);

    const auto entries = planEntries (options, juce::File::getCurrentWorkingDirectory());
    // hardware_concurrency may return 0 when the number of cores is unknown; the maximum with 1
    // then still gives one job.
    const int jobs = options.jobs > 0 ? options.jobs : (int) std::max (1u, std::thread::hardware_concurrency());

    // Each file gets a fresh processor, as if rendered on its own.
    const auto makeProcessor = [&values] {
        auto processor = std::make_unique<VeltranoAudioProcessor>();
        OfflineRenderer::setParameters (*processor, values);
        return processor;
    };

    const int failures = BatchRunner::run (entries, jobs, makeProcessor, parameterSummary (parametersShown), out, err, showProgress);

    // Left out for a single file. With 5 entries and 2 failures it reads "Rendered 3 of 5 files; 2
    // failed".
    if (entries.size() > 1)
        out << "Rendered " << (int) entries.size() - failures << " of " << (int) entries.size() << " files"
            << (failures > 0 ? "; " + juce::String (failures) + " failed" : juce::String()) << "\n";

    return failures == 0 ? RenderCommand::success : RenderCommand::failed;
}
} // namespace

juce::File RenderCommand::defaultOutputFor (const juce::String& inputPath, const RenderOptions& options,
                                            const juce::File& workingDirectory)
{
    const auto extension = options.format.extension();
    const auto directory = options.outputDirectory.isNotEmpty() ? workingDirectory.getChildFile (options.outputDirectory)
                                                                : juce::File();
    if (options.demo)
        return (directory != juce::File() ? directory : workingDirectory).getChildFile ("veltrano-demo" + extension);

    // Only the last extension is dropped: takes/voice.flac rendered to WAV becomes
    // takes/voice-veltrano.wav, and a.b.wav becomes a.b-veltrano.wav.
    const auto input = workingDirectory.getChildFile (inputPath);
    const auto name = input.getFileNameWithoutExtension() + "-veltrano" + extension;
    return directory != juce::File() ? directory.getChildFile (name) : input.getSiblingFile (name);
}

int RenderCommand::run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    try
    {
        // The parameters, their ranges and texts come from the plug-in itself.
        VeltranoAudioProcessor processor;

        // The parser needs the parameter tree, so the processor has to exist first, even for the
        // help text. An error from the parser is handled before the help, version and preset
        // requests.
        const auto parsed = CommandLineParser::parse (arguments, processor.getValueTreeState());
        if (! parsed.ok())
        {
            err << programName << ": " << parsed.error << "\n";
            return usageError;
        }

        if (parsed.options.showHelp)
        {
            out << CommandLineParser::usage();
            return success;
        }
        if (parsed.options.showVersion)
        {
            out << CommandLineParser::version();
            return success;
        }
        if (parsed.options.listPresets)
        {
            out << CommandLineParser::presetList();
            return success;
        }

        return runParsed (parsed.options, processor, out, err, showProgress);
    }
    catch (const std::bad_alloc&)
    {
        // Covers allocations on this thread, such as building the processor or planning;
        // RenderJob::run turns the same exception into the failure of one file.
        err << programName << ": not enough memory\n";
        return failed;
    }
}
