/*
 * Renders one task by pulling chunks from an input, passing them through the processor and pushing
 * them into a pending output file, while an optional painter sees both sides. Errors come back as
 * text in the Outcome. The order at the end matters: the picture is encoded in memory, then the
 * audio is moved into place, and the picture is written last. Until the audio is committed,
 * leaving early destroys the writer, which removes its temporary file.
 */
#include "tools/RenderJob.h"

#include "tools/AudioInput.h"
#include "tools/DemoSignal.h"
#include "tools/OfflineRenderer.h"
#include "tools/RenderedFileWriter.h"
#include "tools/SafeFileWriter.h"
#include "tools/SonogramPainter.h"
#include "tools/TerminalProgress.h"

#include <new>
#include <optional>

namespace
{
std::unique_ptr<AudioInput> openInput (const RenderJob::Task& task, juce::String& error)
{
    if (task.demo)
        return AudioInput::fromBuffer (DemoSignal::make(), DemoSignal::sampleRate);
    return AudioInput::open (task.input, error);
}

juce::Result encodePng (const juce::Image& image, juce::MemoryBlock& bytes)
{
    // With false the stream replaces the block's content instead of appending. The block is
    // trimmed to the bytes written when the stream is destroyed, so it is ready for use only after
    // this function returns.
    juce::MemoryOutputStream stream (bytes, false);
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
        return juce::Result::fail ("encoding the spectrogram PNG failed");
    return juce::Result::ok();
}

RenderJob::Outcome failure (const juce::String& message)
{
    return { {}, message };
}

juce::String speedText (double audioSeconds, double wallSeconds)
{
    // Avoids a division by zero when the clock shows no elapsed time; the summary then simply has
    // no speed. Otherwise 60 s of audio in 1.5 s gives a speed of 40.
    if (wallSeconds <= 0.0)
        return {};
    const auto speed = audioSeconds / wallSeconds;
    return ", " + TerminalProgress::multipleText (speed) + "x real time";
}

juce::String summaryLine (const RenderJob::Task& task, juce::int64 length, double sampleRate, double seconds,
                          const juce::String& parameterSummary)
{
    juce::String line;
    line << "Wrote " << task.output.getFullPathName() << " (" << juce::String (length) << " samples, stereo, "
         << juce::String (sampleRate) << " Hz, " << task.format.description()
         << speedText ((double) length / sampleRate, seconds) << "; " << parameterSummary << ")";
    return line;
}

RenderJob::Outcome render (const RenderJob::Task& task, VeltranoAudioProcessor& processor,
                           const juce::String& parameterSummary, RenderJob::Progress& progress)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();

    juce::String error;
    const auto input = openInput (task, error);
    if (input == nullptr)
        return failure (error);

    const auto inputLength = input->getLength();
    const auto sampleRate = input->getSampleRate();

    // The settings hold from start to end, so the tail they report is the
    // one the render ends with: past the input, the processor hears silence
    // until the last delayed sample is out.
    const auto length = inputLength + (task.tail ? processor.getTailSamplesForSettings (sampleRate) : 0);
    // Checked with the tail included, for two channels, before the writer creates its temporary
    // file.
    if (const auto fits = task.format.checkLength (length, 2); fits.failed())
        return failure ("'" + task.output.getFullPathName() + "': " + fits.getErrorMessage());

    // Replaces the initial -1, which tells a reader of the progress that the total is not known
    // yet.
    progress.secondsTotal = (double) length / sampleRate;

    RenderedFileWriter writer (task.output, task.format, sampleRate);
    if (writer.getStatus().failed())
        return failure (writer.getStatus().getErrorMessage());

    // The painter is built only on request and needs the final length, tail included, to spread
    // its columns over the signal.
    const bool wantsSpectrogram = task.spectrogram != juce::File();
    std::optional<SonogramPainter> painter;
    if (wantsSpectrogram)
        painter.emplace (length, sampleRate);

    juce::int64 position = 0;
    const auto rendered = OfflineRenderer::renderStream (
        processor, sampleRate, length,
        [&] (juce::AudioBuffer<float>& chunk, int count) {
            // Splits a chunk where the input ends. With inputLength 100000, position 98304 and
            // count 4096, 1696 frames are read and the other 2400 cleared. Further into the tail
            // the difference is negative, and the limit turns it into 0, so nothing more is read.
            const auto fromInput = (int) juce::jlimit<juce::int64> (0, count, inputLength - position);
            position += count;
            auto read = fromInput > 0 ? input->readNext (chunk, fromInput) : juce::Result::ok();
            if (fromInput < count)
                chunk.clear (fromInput, count - fromInput);
            // Takes the whole chunk, silence included, so that the input picture spans the same
            // time as the output picture.
            if (read.wasOk() && painter)
                painter->addInput (chunk, count);
            return read;
        },
        [&] (const juce::AudioBuffer<float>& chunk, int count) {
            if (painter)
                painter->addOutput (chunk, count);
            return writer.write (chunk, count);
        },
        [&] (double fraction) { progress.secondsDone = fraction * (double) length / sampleRate; });

    if (rendered.failed())
        return failure (rendered.getErrorMessage());

    // Encode the picture before the audio takes its name, so a failed
    // encoding leaves no file behind at all.
    juce::MemoryBlock pngBytes;
    if (painter)
        if (const auto encoded = encodePng (painter->paint(), pngBytes); encoded.failed())
            return failure (encoded.getErrorMessage());

    if (const auto finished = writer.finish (task.replaceExisting); finished.failed())
        return failure (finished.getErrorMessage());

    // Measured after finish, so the time includes encoding and syncing the audio, but not writing
    // the picture.
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    auto report = summaryLine (task, length, sampleRate, seconds, parameterSummary);

    if (painter)
    {
        // The audio is already in place by now, so a failure here returns its summary line
        // together with the error; succeeded() is false although one file was written.
        if (const auto written = SafeFileWriter::write (task.spectrogram, pngBytes, task.replaceExisting); written.failed())
            return { report, written.getErrorMessage() };
        report << "\nWrote " << task.spectrogram.getFullPathName() << " (spectrograms: input left, output right)";
    }

    return { report, {} };
}
} // namespace

RenderJob::Outcome RenderJob::run (const Task& task, VeltranoAudioProcessor& processor, const juce::String& parameterSummary,
                                   Progress& progress)
{
    try
    {
        // An exception leaving a thread's function would end the whole program, so running out of
        // memory is turned into this task's failure and other tasks can go on.
        return render (task, processor, parameterSummary, progress);
    }
    catch (const std::bad_alloc&)
    {
        return failure ("not enough memory to render " + (task.demo ? juce::String ("the demo") : "'" + task.input.getFullPathName() + "'"));
    }
}

double RenderJob::probeSeconds (const Task& task)
{
    // The demo's length is a constant, so nothing is opened. For files the tail is not counted, so
    // the result can be less than the total that render stores in the progress.
    if (task.demo)
        return DemoSignal::seconds;

    juce::String error;
    const auto input = AudioInput::open (task.input, error);
    return input != nullptr ? (double) input->getLength() / input->getSampleRate() : -1.0;
}
