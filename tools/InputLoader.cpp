/*
 * Opens the file, checks what its header claims, and only then allocates and reads the audio. Each
 * check returns its own message through failure(), so a caller gets either a filled buffer or an
 * error. The stream is wrapped before a reader is made from it, which lets the loader ask after
 * the read whether data ran out early.
 */
#include "tools/InputLoader.h"

#include "tools/ShortReadWatchingStream.h"

#include <cmath>
#include <limits>

namespace
{
InputLoader::Result failure (const juce::String& message)
{
    InputLoader::Result result;
    result.error = message;
    return result;
}

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace

InputLoader::Result InputLoader::load (const juce::File& file)
{
    if (file.isDirectory())
        return failure (quoted (file) + " is a directory, not an audio file");
    if (! file.existsAsFile())
        return failure (quoted (file) + ": no such file");

    auto fileStream = file.createInputStream();
    if (fileStream == nullptr)
        return failure (quoted (file) + " cannot be opened for reading");
    if (fileStream->getTotalLength() == 0)
        return failure (quoted (file) + " is empty");

    auto watchedStream = std::make_unique<ShortReadWatchingStream> (std::move (fileStream));
    // The reader takes over the stream, so this reference may be used only while the reader
    // exists.
    auto& watch = *watchedStream;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (watchedStream)));
    if (reader == nullptr)
        return failure (quoted (file) + " is not in a supported audio format (WAV, AIFF, FLAC or Ogg Vorbis)");

    // Only the uncompressed readers read exactly what the header promises.
    const bool uncompressed = reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file";

    const auto channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        return failure (quoted (file) + " has " + juce::String (channels)
                        + " channels; only mono and stereo files can be rendered");

    // The finite test comes first because a NaN rate would pass the comparison with 1.0.
    if (! std::isfinite (reader->sampleRate) || reader->sampleRate < 1.0)
        return failure (quoted (file) + " has no usable sample rate");

    if (reader->lengthInSamples <= 0)
        return failure (quoted (file) + " contains no audio");
    // AudioBuffer counts samples in int, so this check must precede the cast of the length below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        return failure (quoted (file) + " is too long to render in one piece");

    // A header that promises more samples than the file can hold is a cut-off
    // (or forged) file: refuse it before allocating for the promise.
    const auto bytesPerFrame = (juce::int64) channels * (juce::int64) ((reader->bitsPerSample + 7) / 8);
    // A 16-bit stereo file has 4 bytes per frame, so a header promising 1000 frames needs at least
    // 4000 bytes. The file size includes the headers, so a slightly shortened file can still pass
    // here; the check after the read is there for that.
    if (uncompressed && reader->lengthInSamples * bytesPerFrame > file.getSize())
        return failure (quoted (file) + " is truncated: its header promises more audio than the file holds");

    Result result;
    result.sampleRate = reader->sampleRate;
    result.fileChannels = channels;

    const auto length = (int) reader->lengthInSamples;
    result.audio.setSize (2, length);
    // Drops whatever was noted while the file was opened and its header parsed, so the later check
    // concerns the audio data alone.
    watch.forgetShortReads();
    if (! reader->read (&result.audio, 0, length, 0, true, true))
        return failure ("reading the audio data of " + quoted (file) + " failed");
    if (uncompressed && watch.sawShortRead())
        return failure (quoted (file) + " is truncated: its audio data ends early");

    // The reader duplicates a mono file itself; this states the contract
    // rather than relying on that.
    if (channels == 1)
        result.audio.copyFrom (1, 0, result.audio, 0, 0, length);

    return result;
}
