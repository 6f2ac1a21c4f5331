#include "tools/AudioInput.h"

#include "tools/ShortReadWatchingStream.h"

#include <cmath>

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// Reads from the file in large pieces whatever the format reader asks for.
constexpr int readAheadBytes = 1 << 18;

juce::String timeOf (juce::int64 sample, double sampleRate)
{
    const auto seconds = (double) sample / sampleRate;
    const auto minutes = (int) (seconds / 60.0);
    return juce::String (minutes) + ":" + juce::String (seconds - 60.0 * minutes, 3).paddedLeft ('0', 6);
}
} // namespace

AudioInput::~AudioInput() = default;

std::unique_ptr<AudioInput> AudioInput::fromBuffer (juce::AudioBuffer<float> audio, double rate)
{
    jassert (audio.getNumChannels() == 2);
    std::unique_ptr<AudioInput> input (new AudioInput());
    input->length = audio.getNumSamples();
    input->memory = std::move (audio);
    input->sampleRate = rate;
    input->fileChannels = 2;
    return input;
}

std::unique_ptr<AudioInput> AudioInput::open (const juce::File& file, juce::String& error)
{
    auto fail = [&error] (const juce::String& message) -> std::unique_ptr<AudioInput> {
        error = message;
        return nullptr;
    };

    if (file.isDirectory())
        return fail (quoted (file) + " is a directory, not an audio file");
    if (! file.existsAsFile())
        return fail (quoted (file) + ": no such file");

    std::unique_ptr<juce::InputStream> fileStream = file.createInputStream();
    if (fileStream == nullptr)
        return fail (quoted (file) + " cannot be opened for reading");
    if (fileStream->getTotalLength() == 0)
        return fail (quoted (file) + " is empty");

    auto buffered = std::make_unique<juce::BufferedInputStream> (fileStream.release(), readAheadBytes, true);
    auto watchedStream = std::make_unique<ShortReadWatchingStream> (std::move (buffered));
    auto* watch = watchedStream.get();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (watchedStream)));
    if (reader == nullptr)
        return fail (quoted (file) + " is not in a supported audio format (WAV, AIFF, FLAC or Ogg Vorbis)");

    // Only the uncompressed readers read exactly what the header promises.
    const bool uncompressed = reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file";

    const auto channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        return fail (quoted (file) + " has " + juce::String (channels)
                     + " channels; only mono and stereo files can be rendered");

    if (! std::isfinite (reader->sampleRate) || reader->sampleRate < 1.0)
        return fail (quoted (file) + " has no usable sample rate");

    if (reader->lengthInSamples <= 0)
        return fail (quoted (file) + " contains no audio");

    // A header that promises more samples than the file can hold is a cut-off
    // (or forged) file: refuse it before rendering anything.
    const auto bytesPerFrame = (juce::int64) channels * (juce::int64) ((reader->bitsPerSample + 7) / 8);
    if (uncompressed && reader->lengthInSamples * bytesPerFrame > file.getSize())
        return fail (quoted (file) + " is truncated: its header promises more audio than the file holds");

    std::unique_ptr<AudioInput> input (new AudioInput());
    input->file = file;
    input->sampleRate = reader->sampleRate;
    input->length = reader->lengthInSamples;
    input->fileChannels = channels;
    input->uncompressed = uncompressed;
    input->flac = reader->getFormatName() == "FLAC file";
    input->watch = watch;
    input->reader = std::move (reader);
    return input;
}

juce::Result AudioInput::truncatedAt (juce::int64 endedAt, bool approximately) const
{
    return juce::Result::fail (quoted (file) + " is truncated: its audio data ends at " + (approximately ? "about " : "")
                               + "sample " + juce::String (endedAt) + " (" + timeOf (endedAt, sampleRate) + ") of the "
                               + juce::String (length) + " its header promises");
}

juce::Result AudioInput::readNext (juce::AudioBuffer<float>& destination, int numFrames)
{
    jassert (destination.getNumChannels() == 2 && numFrames <= destination.getNumSamples());
    jassert (numFrames <= length - position);

    if (reader == nullptr)
    {
        for (int c = 0; c < 2; ++c)
            destination.copyFrom (c, 0, memory, c, (int) position, numFrames);
        position += numFrames;
        return juce::Result::ok();
    }

    watch->forgetShortReads();
    const auto start = watch->getPosition();
    if (! reader->read (&destination, 0, numFrames, position, true, true))
        return juce::Result::fail ("reading the audio data of " + quoted (file) + " failed");

    if (uncompressed && watch->sawShortRead())
    {
        // The reader seeks to the block's first frame and then reads on; what
        // it got before the data ran out says where the file ends.
        const auto bytesPerFrame = (juce::int64) reader->numChannels * ((reader->bitsPerSample + 7) / 8);
        const auto blockStart = watch->getLastSeekPosition() >= 0 ? watch->getLastSeekPosition() : start;
        const auto present = juce::jlimit<juce::int64> (0, numFrames, (watch->getShortReadEnd() - blockStart) / bytesPerFrame);
        return truncatedAt (position + present, false);
    }

    // The decoder found the file ending and the rest of the piece is
    // silence; where the audio stops is as close as can be told.
    if (flac && watch->wasAskedAtEnd())
    {
        int audible = numFrames;
        while (audible > 0 && destination.getSample (0, audible - 1) == 0.0f && destination.getSample (1, audible - 1) == 0.0f)
            --audible;
        return truncatedAt (position + audible, true);
    }

    // The reader duplicates a mono file itself; this states the contract
    // rather than relying on that.
    if (fileChannels == 1)
        destination.copyFrom (1, 0, destination, 0, 0, numFrames);

    position += numFrames;
    return juce::Result::ok();
}
