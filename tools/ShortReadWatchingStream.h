#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Passes reads through to a file stream and remembers whether any read came
// back short, and where. Uncompressed readers ask for exactly the bytes their
// header promises and quietly fill a short read with silence; a short read
// while reading the samples therefore means the file was cut off. The FLAC
// decoder asks whether the stream is exhausted only when it needs more bytes
// for a frame; asked while it is, the stream ended inside the audio, and the
// reader fills the rest with silence just the same.
class ShortReadWatchingStream : public juce::InputStream
{
public:
    explicit ShortReadWatchingStream (std::unique_ptr<juce::InputStream> source);

    bool sawShortRead() const noexcept { return shortRead; }
    bool wasAskedAtEnd() const noexcept { return askedAtEnd; }
    void forgetShortReads() noexcept;

    // The stream position where the first short read since forgetShortReads
    // stopped, and where the last seek since then went (-1 if none).
    juce::int64 getShortReadEnd() const noexcept { return shortReadEnd; }
    juce::int64 getLastSeekPosition() const noexcept { return lastSeek; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    bool shortRead = false;
    bool askedAtEnd = false;
    juce::int64 shortReadEnd = -1;
    juce::int64 lastSeek = -1;
};
