#include "processor/StateBlock.h"

namespace
{
constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as a little-endian word
constexpr size_t headerSize = 8;           // magic and text length
constexpr size_t terminatorSize = 1;

// The text as the framework's reader takes it: the declared length, cut to the
// delivered bytes, ending early at a zero byte. Blocks the reader refuses
// anyway (too short, length of zero or below) pass this check unread.
bool textIsUtf8 (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= (int) headerSize)
        return true;

    const auto declared = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (declared <= 0)
        return true;

    const auto* text = static_cast<const juce::CharPointer_UTF8::CharType*> (data) + headerSize;
    return juce::CharPointer_UTF8::isValidString (text, juce::jmin (sizeInBytes - (int) headerSize, declared));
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
    // but its text decoder trusts the bytes to be UTF-8: a broken multi-byte
    // sequence sends it past the end of the text. Such text is no document of
    // ours, so it is refused before it gets there.
    if (! textIsUtf8 (data, sizeInBytes))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}
} // namespace StateBlock
