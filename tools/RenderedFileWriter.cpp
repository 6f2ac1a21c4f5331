/*
 * Encodes rendered stereo chunks into a pending file, either as unchanged floats or as dithered
 * integers. The constructor leaves any failure in status, which must be checked before write;
 * finish closes the encoder first and then commits the file.
 */
#include "tools/RenderedFileWriter.h"

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// Integer formats take 16 and 24 bits; 32 is the float the processor gives.
int ditherBits (const OutputFormat& format)
{
    // The dither members are constructed for float formats too, but write() does not use them
    // there.
    return format.isFloat() ? 24 : format.bitsPerSample;
}
} // namespace

RenderedFileWriter::RenderedFileWriter (const juce::File& targetFile, const OutputFormat& outputFormat, double sampleRate)
    : target (targetFile),
      format (outputFormat),
      file (targetFile),
      dither { { ditherBits (outputFormat), 1 }, { ditherBits (outputFormat), 2 } }
{
    if ((status = file.getStatus()).failed())
        return;

    auto stream = file.createStream();
    auto audioFormat = format.createAudioFormat();
    // The writer takes over the stream only if creation succeeds. On failure the unique_ptr still
    // owns and deletes it; on success it must be released below, or it would be deleted twice.
    writer.reset (audioFormat->createWriterFor (stream.get(), sampleRate, 2, format.bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        status = juce::Result::fail ("cannot write " + format.description() + " at " + juce::String (sampleRate) + " Hz to "
                                     + quoted (target));
        return;
    }
    stream.release();
}

RenderedFileWriter::~RenderedFileWriter() = default;

juce::Result RenderedFileWriter::write (const juce::AudioBuffer<float>& audio, int numFrames)
{
    jassert (status.wasOk() && audio.getNumChannels() == 2);

    bool written = false;
    if (format.isFloat())
    {
        // Float samples go into the file unchanged.
        written = writer->writeFromAudioSampleBuffer (audio, 0, numFrames);
    }
    else
    {
        // The third entry stays null because AudioFormatWriter::write expects a null-terminated
        // list of channels.
        const int* channels[3] = {};
        for (int c = 0; c < 2; ++c)
        {
            // The buffers only ever grow, so a shorter last chunk causes no reallocation.
            codes[c].resize ((size_t) std::max ((int) codes[c].size(), numFrames));
            dither[c].quantise (audio.getReadPointer (c), codes[c].data(), numFrames);
            channels[c] = codes[c].data();
        }
        written = writer->write (channels, numFrames);
    }

    if (! written)
        return juce::Result::fail ("writing " + quoted (target) + " failed");
    return juce::Result::ok();
}

juce::Result RenderedFileWriter::finish (bool replaceExisting)
{
    // The writer completes the header as it closes, through the stream.
    const bool closed = writer != nullptr;
    // Has to come before commit, which requires the stream to be destroyed and flushed.
    writer.reset();
    if (! closed)
        return status;
    return file.commit (replaceExisting);
}
