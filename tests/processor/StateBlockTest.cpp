#include "processor/StateBlock.h"
#include "processor/VeltranoAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock blockFor (const std::string& text, size_t declaredLength)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) declaredLength);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A document's text in a block whose length field is exact.
struct TextCase
{
    const char* name;
    std::string text;
    bool accepted;
};

template <size_t n>
void expectAcceptance (const TextCase (&cases)[n])
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto block = blockFor (c.text, c.text.size());
        const auto xml = StateBlock::read (block.getData(), (int) block.getSize());
        EXPECT_EQ (xml != nullptr, c.accepted);
    }
}
} // namespace

TEST (StateBlock, SavingAppendsTheBlockBehindExistingData)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VeltranoAudioProcessor processor;

    juce::MemoryBlock fresh;
    processor.getStateInformation (fresh);

    juce::MemoryBlock withPrefix ("xyz", 3);
    processor.getStateInformation (withPrefix);

    ASSERT_EQ (withPrefix.getSize(), 3 + fresh.getSize());
    EXPECT_EQ (std::memcmp (withPrefix.getData(), "xyz", 3), 0);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (withPrefix.getData()) + 3, fresh.getData(), fresh.getSize()), 0);

    // The length field counts the text only: block size minus header and terminator.
    const auto* bytes = static_cast<const juce::uint8*> (fresh.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) fresh.getSize() - 9);
    EXPECT_EQ (bytes[fresh.getSize() - 1], 0);
}

TEST (StateBlock, ReadingStopsAtTheDeclaredLengthOrAZeroByte)
{
    const std::string document = "<Veltrano2><PARAM id=\"depth\" value=\"1\"/></Veltrano2>";
    const struct
    {
        const char* name;
        std::string text;
        size_t declaredLength;
        bool accepted;
    } cases[] = {
        { "exact length", document, document.size(), true },
        { "zero byte ends the text", document + std::string (1, '\0') + "<trailing garbage", document.size() + 18, true },
        { "length cuts the text before the root closes", document, document.size() - 12, false },
        { "negative length", document, 0x80000000u, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto block = blockFor (c.text, c.declaredLength);
        const auto xml = StateBlock::read (block.getData(), (int) block.getSize());
        ASSERT_EQ (xml != nullptr, c.accepted);

        if (xml != nullptr)
            EXPECT_EQ (xml->getTagName(), "Veltrano2");
    }
}

// Saved states come from anyone. Text that is not UTF-8 is not a document of
// ours; a broken multi-byte sequence used to send the XML decoder past the end
// of the text (found by the state fuzzer).
TEST (StateBlock, TextThatIsNotUtf8IsRefused)
{
    const std::string open = "<Veltrano2><PARAM id=\"depth\" value=\"1\"/";
    const std::string close = "></Veltrano2>";
    const TextCase cases[] = {
        { "two-byte character", "<Veltrano2 note=\"caf\xc3\xa9\"><PARAM id=\"depth\" value=\"1\"/></Veltrano2>", true },
        { "lead bytes without continuation", open + std::string (40, '\xda') + close, false },
        { "lone continuation byte", open + "\x80" + close, false },
        { "lead byte as the last text byte", open + close + "\xe2", false },
        { "three-byte sequence cut short", open + close + "\xe2\x82", false },
        { "byte that is never UTF-8", open + "\xff" + close, false },
        { "three- and four-byte characters", open + close + "<!-- \xe2\x82\xac \xf0\x9f\x8e\xb5 -->", true },
        // clang-format off
        { "overlong form of a letter", "<Veltrano2><P\xc1\xad" "AM id=\"depth\" value=\"1\"/></Veltrano2>", false },
        // clang-format on
        { "overlong three-byte form", open + "\xe0\x80\xaf" + close, false },
        { "surrogate half", open + "\xed\xa0\x80" + close, false },
        { "beyond U+10FFFF", open + "\xf4\x90\x80\x80" + close, false },
    };

    expectAcceptance (cases);
}

// Inside an element, a processing instruction followed by text sent the
// framework's XML reader into an endless loop (found by the state fuzzer): a
// preset could hang the host. Only the declaration before the root is ours.
TEST (StateBlock, InstructionsInsideTheDocumentAreRefused)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const std::string param = "<PARAM id=\"depth\" value=\"1\"/>";
    const TextCase cases[] = {
        { "declaration before the root", declaration + "<Veltrano2>" + param + "</Veltrano2>", true },
        { "comment before the root", "<!-- saved --><Veltrano2>" + param + "</Veltrano2>", true },
        { "instruction then text inside the root", "<Veltrano2><?x?>t" + param + "</Veltrano2>", false },
        { "instruction inside a tag", "<Veltrano2><PARAM id=\"depth\" value=\"1\"<?xml?>=\"3\"/></Veltrano2>", false },
        { "instruction after the root", "<Veltrano2>" + param + "</Veltrano2><?x?>", false },
    };

    expectAcceptance (cases);
}

// An attribute twice on one element is not well-formed XML; the framework's
// reader kept both, so a load set one value and the next save wrote the other
// (found by the state fuzzer: save, load and save again differed).
TEST (StateBlock, RepeatedAttributesAreRefused)
{
    const TextCase cases[] = {
        { "each attribute once", "<Veltrano2><PARAM id=\"shape\" value=\"1\"/></Veltrano2>", true },
        { "value twice", "<Veltrano2><PARAM id=\"shape\" value=\"1olume\" value=\"-3.0\"/></Veltrano2>", false },
        { "id twice", "<Veltrano2><PARAM id=\"shape\" id=\"depth\" value=\"1\"/></Veltrano2>", false },
        { "on the root", "<Veltrano2 a=\"1\" a=\"2\"><PARAM id=\"shape\" value=\"1\"/></Veltrano2>", false },
    };

    expectAcceptance (cases);
}
