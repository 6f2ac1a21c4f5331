/*
 * Forwards each call to the wrapped stream and records signs of a truncated file on the way;
 * forgetShortReads starts a new observation.
 */
#include "tools/ShortReadWatchingStream.h"

ShortReadWatchingStream::ShortReadWatchingStream (std::unique_ptr<juce::InputStream> sourceToUse)
    : source (std::move (sourceToUse))
{
}

void ShortReadWatchingStream::forgetShortReads() noexcept
{
    shortRead = false;
    askedAtEnd = false;
    shortReadEnd = -1;
    lastSeek = -1;
}

juce::int64 ShortReadWatchingStream::getTotalLength() { return source->getTotalLength(); }

bool ShortReadWatchingStream::isExhausted()
{
    const bool exhausted = source->isExhausted();
    // Stays set once the end was reported, even after a seek back.
    askedAtEnd = askedAtEnd || exhausted;
    return exhausted;
}

int ShortReadWatchingStream::read (void* destBuffer, int maxBytesToRead)
{
    const int got = source->read (destBuffer, maxBytesToRead);
    // Only the first short read counts: 100 bytes asked for at position 1000 with 60 delivered
    // records 1060.
    if (got < maxBytesToRead && ! shortRead)
    {
        shortRead = true;
        shortReadEnd = source->getPosition();
    }
    return got;
}

juce::int64 ShortReadWatchingStream::getPosition() { return source->getPosition(); }

bool ShortReadWatchingStream::setPosition (juce::int64 newPosition)
{
    // Frozen after a short read, so it keeps the seek that led to it.
    if (! shortRead)
        lastSeek = newPosition;
    return source->setPosition (newPosition);
}
