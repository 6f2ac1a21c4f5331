#include "tools/RenderCommand.h"

#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tools/CommandLineParser.h"
#include "tools/DemoSignal.h"
#include "tools/InputLoader.h"
#include "tools/OfflineRenderer.h"
#include "tools/SafeFileWriter.h"
#include "tools/SonogramPainter.h"
#include "tools/TerminalProgress.h"

#include <new>

namespace
{
constexpr const char* programName = "veltrano-render";

struct Signal
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    juce::String error;
};

Signal loadSignal (const RenderOptions& options, const juce::File& input)
{
    if (options.demo)
        return { DemoSignal::make(), DemoSignal::sampleRate, {} };

    auto loaded = InputLoader::load (input);
    return { std::move (loaded.audio), loaded.sampleRate, loaded.error };
}

// The demo should show a vibrato even when run without parameters; anything
// given on the command line still wins.
std::map<juce::String, float> parameterValuesFor (const RenderOptions& options)
{
    auto values = options.parameterValues;
    if (options.demo)
    {
        values.try_emplace (ParameterIds::rate, DemoSignal::rateHz);
        values.try_emplace (ParameterIds::depth, DemoSignal::depthPercent);
    }
    return values;
}

juce::Result encodeWav (const juce::AudioBuffer<float>& audio, double sampleRate, juce::MemoryBlock& bytes)
{
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    juce::WavAudioFormat wav;

    // 32 bits makes JUCE write IEEE float samples: the processor's output
    // lands in the file unchanged.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("cannot create a WAV writer at " + juce::String (sampleRate) + " Hz");
    stream.release();

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return juce::Result::fail ("encoding the WAV data failed");
    return juce::Result::ok();
}

juce::Result encodePng (const juce::Image& image, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream stream (bytes, false);
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
        return juce::Result::fail ("encoding the spectrogram PNG failed");
    return juce::Result::ok();
}

juce::String parameterSummary (VeltranoAudioProcessor& processor)
{
    juce::StringArray parts;
    for (auto* parameter : processor.getParameters())
        parts.add (parameter->getName (64) + " " + parameter->getCurrentValueAsText());
    return parts.joinIntoString (", ");
}

int runParsed (const RenderOptions& options, VeltranoAudioProcessor& processor, std::ostream& out, std::ostream& err, bool showProgress)
{
    auto fail = [&err] (const juce::String& message) {
        err << programName << ": " << message << "\n";
        return RenderCommand::failed;
    };

    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();
    const auto input = options.demo ? juce::File() : workingDirectory.getChildFile (options.inputPath);
    const auto output = options.outputPath.isNotEmpty() ? workingDirectory.getChildFile (options.outputPath)
                                                        : RenderCommand::defaultOutputFor (options, workingDirectory);
    const bool wantsSpectrogram = options.spectrogramPath.isNotEmpty();
    const auto spectrogram = wantsSpectrogram ? workingDirectory.getChildFile (options.spectrogramPath) : juce::File();

    // Refuse before the work, not after it.
    juce::Array<juce::File> protectedFiles;
    if (! options.demo)
        protectedFiles.add (input);

    if (const auto check = SafeFileWriter::checkTarget (output, protectedFiles, options.force); check.failed())
        return fail (check.getErrorMessage());

    if (wantsSpectrogram)
    {
        protectedFiles.add (output);
        if (const auto check = SafeFileWriter::checkTarget (spectrogram, protectedFiles, options.force); check.failed())
            return fail (check.getErrorMessage());
    }

    const auto signal = loadSignal (options, input);
    if (signal.error.isNotEmpty())
        return fail (signal.error);

    OfflineRenderer::setParameters (processor, parameterValuesFor (options));

    TerminalProgress progress (err, showProgress);
    const auto rendered = OfflineRenderer::render (processor, signal.audio, signal.sampleRate,
                                                   [&progress] (double done) { progress.update (done); });
    progress.finish();

    // Encode everything before writing anything, so a failed encoding leaves
    // no file behind at all.
    juce::MemoryBlock wavBytes, pngBytes;
    if (const auto encoded = encodeWav (rendered, signal.sampleRate, wavBytes); encoded.failed())
        return fail (encoded.getErrorMessage());

    if (wantsSpectrogram)
        if (const auto encoded = encodePng (SonogramPainter::paint (signal.audio, rendered, signal.sampleRate), pngBytes); encoded.failed())
            return fail (encoded.getErrorMessage());

    if (const auto written = SafeFileWriter::write (output, wavBytes, options.force); written.failed())
        return fail (written.getErrorMessage());

    out << "Wrote " << output.getFullPathName() << " (" << rendered.getNumSamples() << " samples, stereo, "
        << signal.sampleRate << " Hz, 32-bit float; " << parameterSummary (processor) << ")\n";

    if (wantsSpectrogram)
    {
        if (const auto written = SafeFileWriter::write (spectrogram, pngBytes, options.force); written.failed())
            return fail (written.getErrorMessage());
        out << "Wrote " << spectrogram.getFullPathName() << " (spectrograms: input left, output right)\n";
    }

    return RenderCommand::success;
}
} // namespace

juce::File RenderCommand::defaultOutputFor (const RenderOptions& options, const juce::File& workingDirectory)
{
    if (options.demo)
        return workingDirectory.getChildFile ("veltrano-demo.wav");

    const auto input = workingDirectory.getChildFile (options.inputPath);
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-veltrano.wav");
}

int RenderCommand::run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    try
    {
        // The parameters, their ranges and texts come from the plug-in itself.
        VeltranoAudioProcessor processor;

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

        return runParsed (parsed.options, processor, out, err, showProgress);
    }
    catch (const std::bad_alloc&)
    {
        err << programName << ": not enough memory for this file\n";
        return failed;
    }
}
