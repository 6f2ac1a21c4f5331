/*
 * Checks the bytes an instance saves and how it takes states built by hand, many of them damaged.
 * A state is a processor block holding an XML document, followed by a trailer that carries the
 * bypass flag. Small builders put these parts together, and a table of crafted states pairs the
 * bytes with the document and values expected after loading. The block and the trailer are judged
 * separately, so one can be ignored while the other takes effect. Bypass isn't in the document and
 * is therefore checked through its parameter value.
 */
#include "hosting/BuiltModule.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ParameterIds.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Steinberg;

namespace
{
using namespace vst3ids;

// The space at the end belongs to the saved bytes, which are compared exactly.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// The value is passed as text, not as a number, so that malformed values and exact spellings can
// be written too.
std::string param (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// The root name can be replaced to test foreign or differently cased roots.
std::string document (const std::string& children, const std::string& root = "Veltrano2")
{
    return declaration + "<" + root + ">" + children + "</" + root + ">";
}

// Children stand in alphabetical order of their ids, as the save writes them. The rate is 0.1 held
// as a float and printed with the digits of a double.
const std::string freshChildren = param ("depth", "0.0") + param ("dryWet", "100.0") + param ("rate", "0.1000000014901161")
                                  + param ("shape", "0.0") + param ("volume", "0.0");

// Writes the lowest byte first, so the magic 0x21324356 becomes 56 43 32 21.
void appendWord (Bytes& bytes, uint32 word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((uint8) (word >> (8 * i)));
}

// A processor block: magic, text length, text, terminator.
Bytes blockWithLength (const std::string& text, uint32 length, uint32 magic = 0x21324356)
{
    Bytes bytes;
    appendWord (bytes, magic);
    // The length is written as claimed, not measured, so a case can make it disagree with the
    // text.
    appendWord (bytes, length);
    bytes.insert (bytes.end(), text.begin(), text.end());
    // The terminator is not counted in the length.
    bytes.push_back (0);
    return bytes;
}

// A block whose length is true: the size of the text without its terminator.
Bytes block (const std::string& text)
{
    return blockWithLength (text, (uint32) text.size());
}

// The framework's private-data trailer carrying the bypass flag.
Bytes trailer (uint8 bypassByte)
{
    Bytes bytes (8, 0);
    // The zero bytes are added as single characters because a string literal would end at them.
    // The count and the name stay in separate literals, since the B of Bypass is a hex digit and
    // would be read as part of the escape before it.
    const auto tree = std::string ("JUCEPrivateData") + '\0' + "\x01\x01" + "Bypass" + '\0' + "\x01\x01";
    bytes.insert (bytes.end(), tree.begin(), tree.end());
    // 0x02 stands for bypass on and 0x03 for off.
    bytes.push_back (bypassByte);
    bytes.push_back (0);
    // The tree takes 16 bytes for its name, 2 for the count, 7 for the property name, 3 for its
    // value and 1 for the child count: 29, or 0x1D. The whole trailer is 8 + 29 + 8 + 15 = 60
    // bytes.
    const uint8 size[] = { 0x1D, 0, 0, 0, 0, 0, 0, 0 };
    bytes.insert (bytes.end(), std::begin (size), std::end (size));
    const std::string identifier = "JUCEPrivateData";
    bytes.insert (bytes.end(), identifier.begin(), identifier.end());
    return bytes;
}

// Takes the left side by value and appends to that copy, so shared parts such as the valid block
// stay unchanged.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// A trailer around any private-data tree, claiming any size for it.
Bytes trailerAround (const std::string& tree, uint64 claimedSize)
{
    Bytes bytes (8, 0);
    bytes.insert (bytes.end(), tree.begin(), tree.end());
    // The claimed size is written lowest byte first, right before the closing identifier, in the
    // same place as in a true trailer.
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((uint8) (claimedSize >> (8 * i)));
    const std::string identifier = "JUCEPrivateData";
    bytes.insert (bytes.end(), identifier.begin(), identifier.end());
    return bytes;
}

// The tree the framework writes with "Bypass" off, with other counts spliced in.
std::string bypassTree (const std::string& propertyCount, const std::string& childCount)
{
    // The property value ends in 03, bypass off. Cases start bypassed, so an ignored trailer
    // leaves 1.0 where an accepted one would give 0.0. The counts are strings because a count can
    // take several bytes or be a single zero byte.
    return std::string ("JUCEPrivateData") + '\0' + propertyCount + "Bypass" + '\0' + "\x01\x01\x03" + childCount;
}

// The XML text of the processor block at the start of a saved state.
std::string documentOf (const Bytes& state)
{
    // Eight header bytes without any text after them give an empty document.
    if (state.size() < 9)
        return {};

    // Bytes 4 to 7 hold the length, lowest byte first. It is cut to what follows the header, so a
    // false length can't read past the end.
    const auto length = (size_t) state[4] | (size_t) state[5] << 8 | (size_t) state[6] << 16 | (size_t) state[7] << 24;
    return std::string (state.begin() + 8, state.begin() + 8 + (std::ptrdiff_t) std::min (length, state.size() - 8));
}

struct ExpectedValue
{
    Vst::ParamID id;
    double normalised;
};

// One load to try, with what must hold afterwards.
struct CraftedState
{
    const char* name;
    Bytes bytes;
    // Empty when the processor must ignore the block: then the state stays
    // exactly as it was. Otherwise the document the next save writes.
    std::optional<std::string> savedDocument;
    // Parameters to check after the load; those not listed are not compared by value.
    std::vector<ExpectedValue> values;
    // Bypass is on unless a case says otherwise, because a fresh instance has it off and a load
    // that reset it would then show.
    bool startBypassed = true;
};

// Every crafted state is loaded into an instance in this non-default state,
// so that a load that resets or drops anything shows.
void setStartingState (const Vst3Instance& instance, bool bypassed)
{
    instance.setNormalised (depthId, 0.5);   // 50 %
    instance.setNormalised (volumeId, 0.75); // +6 dB
    instance.setNormalised (bypassId, bypassed ? 1.0 : 0.0);
}

// The document that setStartingState must lead to, with depth and volume away from their defaults.
// It is compared before each load.
const std::string startingChildren = param ("depth", "50.0") + param ("dryWet", "100.0") + param ("rate", "0.1000000014901161")
                                     + param ("shape", "0.0") + param ("volume", "6.0");

// Builds the table. Cases change one aspect of a valid state where they can, so a different result
// points to that aspect. A length 100 bytes too long is still accepted when the text is complete,
// but not when the text is cut.
std::vector<CraftedState> craftedStates()
{
    const auto valid = block (document (freshChildren));
    auto wrongMagic = valid;
    // Changes the first byte from 0x56 to 0x57 and leaves the rest valid, so the magic alone
    // decides.
    wrongMagic[0] = 0x57;
    const auto text = document (freshChildren);
    // Cut after the first child, so that the root is never closed.
    const auto truncated = text.substr (0, text.find ("<PARAM id=\"dryWet\""));
    // A depth of 25.0 percent reads back as 0.25. The absent volume has to stay at the +6 dB of
    // the starting state.
    const auto withoutVolume = param ("depth", "25.0") + param ("dryWet", "100.0") + param ("rate", "0.1000000014901161")
                               + param ("shape", "0.0");
    // The unknown child must not disturb the parameters around it, and the next save must write it
    // back in its place.
    const auto withExtra = param ("depth", "25.0") + param ("dryWet", "100.0") + "<Extra a=\"1\"/>"
                           + param ("rate", "0.1000000014901161") + param ("shape", "0.0") + param ("volume", "0.0");
    // A child is matched by its id whatever its tag, so depth becomes 0.75 and the save keeps the
    // tag.
    const auto otherTag = std::string ("<Knob id=\"depth\" value=\"75.0\"/>") + param ("dryWet", "100.0")
                          + param ("rate", "0.1000000014901161") + param ("shape", "0.0") + param ("volume", "0.0");
    // Text that isn't a number counts as 0, yet the save still writes it back as it was.
    const auto notANumber = param ("depth", "abc") + param ("dryWet", "100.0") + param ("rate", "0.1000000014901161")
                            + param ("shape", "0.0") + param ("volume", "0.0");
    // Both values lie outside their ranges. The rate of -5 rises to its lowest value and the
    // volume of 40 falls to 12, and here the save writes the limited numbers.
    const auto outOfRange = param ("depth", "0.0") + param ("dryWet", "100.0") + param ("rate", "-5")
                            + param ("shape", "0.0") + param ("volume", "40");
    // Depth appears twice: the value becomes 0.2 from the last child, while the save keeps both
    // children unchanged.
    const auto duplicates = param ("depth", "10.0") + param ("dryWet", "100.0") + param ("rate", "0.1000000014901161")
                            + param ("shape", "0.0") + param ("volume", "0.0") + param ("depth", "20.0");
    // A child without a value resets depth to its default of 0, unlike an absent child, which
    // leaves the current value alone.
    const auto withoutValue = std::string ("<PARAM id=\"depth\"/>") + param ("dryWet", "100.0")
                              + param ("rate", "0.1000000014901161") + param ("shape", "0.0") + param ("volume", "0.0");
    // The exponents have ten digits, more than a 32-bit integer can hold. The tiny depth must
    // become 0, and the huge rate and volume must stop at the ends of their ranges.
    const auto hugeExponents = param ("depth", "1e-3444444444") + param ("dryWet", "100.0") + param ("rate", "1e3444444444")
                               + param ("shape", "0.0") + param ("volume", "-1e3444444444");
    const auto hugeExponentsSaved = param ("depth", "0.0") + param ("dryWet", "100.0") + param ("rate", "10000.0")
                                    + param ("shape", "0.0") + param ("volume", "-12.0");
    const auto realTree = bypassTree ("\x01\x01", std::string (1, '\0'));
    // Keeps the tree valid and lets only the size be false.
    const auto claiming = [&] (uint64 size) { return valid + trailerAround (realTree, size); };
    // Gives the true size, so only the content of the tree is on trial.
    const auto withTree = [&] (const std::string& tree) { return valid + trailerAround (tree, tree.size()); };

    // clang-format off
    return {
        { "8 bytes", Bytes (valid.begin(), valid.begin() + 8), std::nullopt, {} },
        { "wrong magic", wrongMagic, std::nullopt, {} },
        { "length 0", blockWithLength (text, 0), std::nullopt, {} },
        { "length 0xFFFFFFFF", blockWithLength (text, 0xFFFFFFFF), std::nullopt, {} },
        { "length beyond the data, text complete", blockWithLength (text, (uint32) text.size() + 100),
          document (freshChildren), { { depthId, 0.0 }, { volumeId, 0.5 } } },
        { "length beyond the data, text cut", blockWithLength (truncated, (uint32) text.size()), std::nullopt, {} },
        { "not XML", block ("hello, world"), std::nullopt, {} },
        { "foreign root", block (document (freshChildren, "Vibrato")), std::nullopt, {} },
        { "lower-case root", block (document (freshChildren, "veltrano2")), document (freshChildren, "veltrano2"), { { depthId, 0.0 } } },
        { "root PARAM", block (declaration + param ("depth", "10.0")), std::nullopt, {} },
        // The parameter keeps its current value, and the save writes it.
        { "missing volume", block (document (withoutVolume)), document (withoutVolume + param ("volume", "6.0")),
          { { depthId, 0.25 }, { volumeId, 0.75 } } },
        { "extra child", block (document (withExtra)), document (withExtra), { { depthId, 0.25 }, { volumeId, 0.5 } } },
        { "other tag with id=depth", block (document (otherTag)), document (otherTag), { { depthId, 0.75 } } },
        { "value abc", block (document (notANumber)), document (notANumber), { { depthId, 0.0 } } },
        { "values out of range", block (document (outOfRange)),
          document (param ("depth", "0.0") + param ("dryWet", "100.0") + param ("rate", "0.1000000014901161")
                    + param ("shape", "0.0") + param ("volume", "12.0")),
          { { rateId, 0.0 }, { volumeId, 1.0 } } },
        { "duplicates, the last wins", block (document (duplicates)), document (duplicates), { { depthId, 0.2 } } },
        { "PARAM without value takes the default", block (document (withoutValue)),
          document (param ("depth", "0.0") + param ("dryWet", "100.0") + param ("rate", "0.1000000014901161")
                    + param ("shape", "0.0") + param ("volume", "0.0")),
          { { depthId, 0.0 } } },
        { "bare block keeps the bypass", valid, document (freshChildren), { { bypassId, 1.0 } } },
        { "bypass trailer 02", valid + trailer (0x02), document (freshChildren), { { bypassId, 1.0 } }, false },
        { "bypass trailer 02 behind a rejected block", wrongMagic + trailer (0x02), std::nullopt, { { bypassId, 1.0 } }, false },
        { "bypass trailer 03", valid + trailer (0x03), document (freshChildren), { { bypassId, 0.0 }, { volumeId, 0.5 } } },
        { "bypass trailer 03 behind a rejected block", wrongMagic + trailer (0x03), std::nullopt, { { bypassId, 0.0 } } },
        // Trailers whose size or tree cannot be what they claim: the trailer is
        // ignored (the instance starts bypassed and stays so), the block loads.
        { "trailer size 2^31 - 256", claiming (0x7fffff00), document (freshChildren), { { bypassId, 1.0 }, { depthId, 0.0 } } },
        { "trailer size 64 MB", claiming (64 << 20), document (freshChildren), { { bypassId, 1.0 }, { depthId, 0.0 } } },
        { "trailer size 2^48", claiming (uint64 (1) << 48), document (freshChildren), { { bypassId, 1.0 }, { depthId, 0.0 } } },
        { "trailer size 2^64 - 1", claiming (~uint64 (0)), document (freshChildren), { { bypassId, 1.0 }, { depthId, 0.0 } } },
        { "trailer size one past the state", claiming (valid.size() + realTree.size() + 1), document (freshChildren),
          { { bypassId, 1.0 }, { depthId, 0.0 } } },
        { "trailer tree with 2^31 - 1 children", withTree (bypassTree ("\x01\x01", "\x04\xff\xff\xff\x7f")),
          document (freshChildren), { { bypassId, 1.0 } } },
        { "trailer tree with -1 children", withTree (bypassTree ("\x01\x01", "\x81\x01")), document (freshChildren),
          { { bypassId, 1.0 } } },
        { "trailer tree with 2^31 - 1 properties", withTree (bypassTree ("\x04\xff\xff\xff\x7f", std::string (1, '\0'))),
          document (freshChildren), { { bypassId, 1.0 } } },
        { "trailer tree with a 2 GB property value",
          withTree (std::string ("JUCEPrivateData") + '\0' + "\x01\x01" + "Bypass" + '\0' + "\x04\xff\xff\xff\x7f\x05" + '\0'),
          document (freshChildren), { { bypassId, 0.0 } } },
        { "trailer size alone, behind a rejected block", wrongMagic + trailerAround (realTree, 0x7fffff00), std::nullopt,
          { { bypassId, 1.0 }, { depthId, 0.5 } } },
        { "exponents of ten digits", block (document (hugeExponents)), document (hugeExponentsSaved),
          { { depthId, 0.0 }, { rateId, 1.0 }, { volumeId, 0.0 } } },
    };
    // clang-format on
}
} // namespace

// Compares every byte, which fixes the order of the children, the spelling of the numbers and the
// 60-byte trailer with bypass off.
TEST (State, FreshInstanceSavesTheDefaultDocumentFollowedByTheBypassTrailer)
{
    Vst3Instance instance (builtModule());
    const auto expected = block (document (freshChildren)) + trailer (0x03);
    const auto saved = instance.saveState();

    EXPECT_EQ (saved, expected);
    EXPECT_EQ (saved.size(), block (document (freshChildren)).size() + 60);
    EXPECT_EQ (documentOf (saved), document (freshChildren));
}

TEST (State, SavingTwiceAndLoadingThenSavingGiveIdenticalBytes)
{
    Vst3Instance instance (builtModule());
    const auto first = instance.saveState();
    // Saving must not change anything that a second save would show.
    EXPECT_EQ (instance.saveState(), first);

    // Values a host sets, including the skewed rate and the bypass.
    instance.setNormalised (shapeId, 1.0);
    instance.setNormalised (rateId, 0.5);
    instance.setNormalised (depthId, 0.3);
    instance.setNormalised (dryWetId, 0.7);
    instance.setNormalised (volumeId, 0.1);
    instance.setNormalised (bypassId, 1.0);
    const auto edited = instance.saveState();
    // Makes sure the edits reached the state; otherwise the loop below would try the same bytes
    // twice.
    EXPECT_NE (edited, first);
    EXPECT_EQ (instance.saveState(), edited);

    for (const auto* saved : { &first, &edited })
    {
        // Loads into a new instance, so the values can only come from the saved bytes. Numbers
        // pass through text and must be written again with the same digits.
        Vst3Instance other (builtModule());
        EXPECT_EQ (other.loadState (*saved), kResultTrue);
        EXPECT_EQ (other.saveState(), *saved);
    }
}

TEST (State, CraftedStatesFollowTheAcceptanceRules)
{
    for (const auto& crafted : craftedStates())
    {
        SCOPED_TRACE (crafted.name);
        Vst3Instance instance (builtModule());
        setStartingState (instance, crafted.startBypassed);
        // The document doesn't contain the bypass, so its starting value is confirmed separately.
        ASSERT_EQ (instance.normalised (bypassId), crafted.startBypassed ? 1.0 : 0.0);
        const auto before = instance.saveState();
        // Without this starting point, a load that reset values to their defaults could go
        // unnoticed.
        ASSERT_EQ (documentOf (before), document (startingChildren));

        // The answer is kResultTrue even for a block that is ignored, so only the state saved
        // afterwards tells the cases apart.
        EXPECT_EQ (instance.loadState (crafted.bytes), kResultTrue);
        const auto after = instance.saveState();

        if (crafted.savedDocument.has_value())
            EXPECT_EQ (documentOf (after), *crafted.savedDocument);
        else
            EXPECT_EQ (documentOf (after), documentOf (before));

        // The tolerance allows for rounding when a value passes through text and narrower numbers.
        for (const auto& value : crafted.values)
            EXPECT_NEAR (instance.normalised (value.id), value.normalised, 1e-6) << "parameter " << value.id;
    }
}

TEST (State, MissingParameterValueSurvivesASecondLoad)
{
    Vst3Instance instance (builtModule());
    setStartingState (instance, false);
    // The document names depth alone, so volume keeps its +6 dB and the save has to add it.
    instance.loadState (block (document (param ("depth", "25.0"))));
    const auto saved = instance.saveState();

    Vst3Instance other (builtModule());
    other.loadState (saved);
    // The second instance starts at 0 dB, or 0.5, so 0.75 shows that the kept volume was really
    // written.
    EXPECT_NEAR (other.normalised (volumeId), 0.75, 1e-6);
    EXPECT_NEAR (other.normalised (depthId), 0.25, 1e-6);
    EXPECT_EQ (other.saveState(), saved);
}

TEST (State, StreamsThatCannotBeReadAreRefused)
{
    Vst3Instance instance (builtModule());
    EXPECT_EQ (instance.component().getState (nullptr), kInvalidArgument);
    EXPECT_EQ (instance.component().setState (nullptr), kInvalidArgument);

    // A stream that exists but holds no bytes gets kResultFalse, while a crafted state with
    // unusable content is still answered with kResultTrue.
    MemoryStream empty;
    EXPECT_EQ (instance.component().setState (&empty), kResultFalse);
}

TEST (State, ControllerKeepsNoStateOfItsOwn)
{
    Vst3Instance instance (builtModule());
    MemoryStream stream;
    EXPECT_EQ (instance.controller().getState (&stream), kNotImplemented);
    // The refused call must not have written anything to the stream.
    EXPECT_EQ (stream.getSize(), 0);
    EXPECT_EQ (instance.controller().setState (&stream), kNotImplemented);

    // It takes the processor's values instead, and says that it did: an
    // answer other than kResultOk tells a host the controller failed to
    // follow the state it was given.
    const auto state = instance.saveState();
    MemoryStream componentState;
    componentState.write (const_cast<uint8*> (state.data()), (int32) state.size(), nullptr);
    // Writing leaves the position at the end, so without going back the controller would find
    // nothing to read.
    componentState.seek (0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ (instance.controller().setComponentState (&componentState), kResultOk);
}
