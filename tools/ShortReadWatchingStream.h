#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Passes reads through to a file stream and remembers whether any read came
// back short. Uncompressed readers ask for exactly the bytes their header
// promises and quietly fill a short read with silence; a short read while
// reading the samples therefore means the file was cut off.
class ShortReadWatchingStream : public juce::InputStream
{
public:
    explicit ShortReadWatchingStream (std::unique_ptr<juce::InputStream> source);

    bool sawShortRead() const noexcept { return shortRead; }
    void forgetShortReads() noexcept { shortRead = false; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    bool shortRead = false;
};
