#include "processor/StateBlock.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as a little-endian word
constexpr size_t headerSize = 8;           // magic and text length
constexpr size_t terminatorSize = 1;

// The text as the framework's reader takes it: the declared length, cut to the
// delivered bytes, ending early at a zero byte. Empty for blocks the reader
// refuses anyway (too short, length of zero or below).
std::string_view textOf (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= (int) headerSize)
        return {};

    const auto declared = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (declared <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto length = (size_t) juce::jmin (sizeInBytes - (int) headerSize, declared);
    return { text, (size_t) (std::find (text, text + length, '\0') - text) };
}

// The framework's text decoder trusts its bytes to be UTF-8: a broken
// multi-byte sequence sends it past the end of the text.
bool isUtf8 (std::string_view text)
{
    return juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size());
}

// The framework's XML reader never returns from a processing instruction
// inside an element when text follows it (<a><?pi?>text</a>). Our documents
// carry one instruction, the declaration, before the root element starts.
bool hasInstructionInsideElements (std::string_view text)
{
    size_t rootStart = 0;
    while ((rootStart = text.find ('<', rootStart)) != std::string_view::npos
           && rootStart + 1 < text.size() && (text[rootStart + 1] == '?' || text[rootStart + 1] == '!'))
        ++rootStart;

    return rootStart != std::string_view::npos && text.find ("<?", rootStart) != std::string_view::npos;
}

// XML forbids an attribute twice on one element, but the framework's reader
// keeps both and its value tree then holds two "value" properties: the one the
// parameter reads is not the one a save writes back.
bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    for (int i = 1; i < element.getNumAttributes(); ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;

    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;

    return false;
}

void writeLittleEndian32 (char* dest, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        dest[i] = (char) ((value >> (8 * i)) & 0xff);
}
} // namespace

namespace StateBlock
{
void append (const juce::XmlElement& document, juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, juce::XmlElement::TextFormat().singleLine());

    const auto textSize = text.getDataSize();
    const auto blockStart = destData.getSize();
    destData.setSize (blockStart + headerSize + textSize + terminatorSize, true);

    auto* block = static_cast<char*> (destData.getData()) + blockStart;
    writeLittleEndian32 (block, magic);
    writeLittleEndian32 (block + 4, (juce::uint32) textSize);
    std::memcpy (block + headerSize, text.getData(), textSize);
    block[headerSize + textSize] = 0;
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    // The framework's reader applies exactly our acceptance rules, in order,
    // but two kinds of text make it misbehave. Neither is a document of ours,
    // so they are refused before they get there.
    const auto text = textOf (data, sizeInBytes);
    if (! isUtf8 (text) || hasInstructionInsideElements (text))
        return {};

    auto document = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (document != nullptr && hasRepeatedAttribute (*document))
        return {};

    return document;
}
} // namespace StateBlock
