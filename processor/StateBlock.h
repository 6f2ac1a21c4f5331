#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The byte layout hosts store for us: the magic "VC2!", the length of the
// text, the XML document on one line, and a terminating zero byte.
namespace StateBlock
{
// Appends one block after whatever destData already holds, so a caller can
// put the block behind data of its own.
void append (const juce::XmlElement& document, juce::MemoryBlock& destData);

// The document carried by a block, or null when the bytes are not a block of
// ours: too short, wrong magic, a length of zero or below, or text that is
// not well-formed XML. A length beyond the delivered bytes is cut to them.
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
} // namespace StateBlock
