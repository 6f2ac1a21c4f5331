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

// Well-formed UTF-8 as the standard defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF. The framework's text decoder trusts its
// bytes: a broken multi-byte sequence sends it past the end of the text, and
// an overlong one reads as a character that a save then writes differently.
bool isUtf8 (std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    const auto* end = p + text.size();

    const auto continuation = [&] (int index, unsigned char low = 0x80, unsigned char high = 0xbf) {
        return p + index < end && p[index] >= low && p[index] <= high;
    };

    while (p < end)
    {
        const auto lead = *p;
        int length = 0;

        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xc2 && lead <= 0xdf)
            length = continuation (1) ? 2 : 0;
        else if (lead == 0xe0)
            length = continuation (1, 0xa0) && continuation (2) ? 3 : 0;
        else if (lead == 0xed)
            length = continuation (1, 0x80, 0x9f) && continuation (2) ? 3 : 0;
        else if (lead >= 0xe1 && lead <= 0xef)
            length = continuation (1) && continuation (2) ? 3 : 0;
        else if (lead == 0xf0)
            length = continuation (1, 0x90) && continuation (2) && continuation (3) ? 4 : 0;
        else if (lead >= 0xf1 && lead <= 0xf3)
            length = continuation (1) && continuation (2) && continuation (3) ? 4 : 0;
        else if (lead == 0xf4)
            length = continuation (1, 0x80, 0x8f) && continuation (2) && continuation (3) ? 4 : 0;

        if (length == 0)
            return false;

        p += length;
    }

    return true;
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
