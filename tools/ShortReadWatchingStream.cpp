#include "tools/ShortReadWatchingStream.h"

ShortReadWatchingStream::ShortReadWatchingStream (std::unique_ptr<juce::InputStream> sourceToUse)
    : source (std::move (sourceToUse))
{
}

juce::int64 ShortReadWatchingStream::getTotalLength() { return source->getTotalLength(); }

bool ShortReadWatchingStream::isExhausted() { return source->isExhausted(); }

int ShortReadWatchingStream::read (void* destBuffer, int maxBytesToRead)
{
    const int got = source->read (destBuffer, maxBytesToRead);
    if (got < maxBytesToRead)
        shortRead = true;
    return got;
}

juce::int64 ShortReadWatchingStream::getPosition() { return source->getPosition(); }

bool ShortReadWatchingStream::setPosition (juce::int64 newPosition) { return source->setPosition (newPosition); }
