/*
 * Checks what loading a saved state does to the parameters, to the host's notifications and to the
 * next save. Each test passes PARAM elements as text to load, which wraps them in the root
 * element, encodes them as a binary block and hands that to the processor. The fixture is
 * registered as a listener on the processor, so every parameter change is recorded, including
 * those a test makes itself. Some tests then save again and read the XML back to see what the load
 * stored.
 */
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class StateLoading : public ::testing::Test, private juce::AudioProcessorListener
{
protected:
    // Declared before the processor so that the framework is running when the processor is built
    // and still runs when it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    VeltranoAudioProcessor processor;
    // Parameter index and normalised value of each change, in the order they arrived.
    std::vector<std::pair<int, float>> announcements;

    StateLoading() { processor.addListener (this); }
    // Runs before the members are destroyed, so the processor never holds a listener that is gone.
    ~StateLoading() override { processor.removeListener (this); }

    // The children must be well-formed XML: parseXML returns null otherwise, and the result is
    // dereferenced unchecked.
    void load (const juce::String& children)
    {
        const auto document = juce::parseXML ("<Veltrano2>" + children + "</Veltrano2>");
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*document, block);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // The value in the parameter's units, such as 40 for a depth of 40 %; normalised below gives
    // the same state as 0..1.
    float value (const char* id) { return processor.getValueTreeState().getRawParameterValue (id)->load(); }

    float normalised (const char* id) { return processor.getValueTreeState().getParameter (id)->getValue(); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        announcements.emplace_back (index, newValue);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Numbers too large or too small end at the range's limit on that side. In these rows text without
// a number and NaN end at the range's start, so rate goes to 0.1. A zero mantissa stays zero
// however large its exponent is.
TEST_F (StateLoading, NumbersOutsideARangeOrNotANumberEndAtTheNearestValueInside)
{
    const struct
    {
        const char* id;
        const char* text;
        float expected;
    } cases[] = {
        { ParameterIds::rate, "-5", 0.1f }, // the skewed mapping would give NaN below its start
        { ParameterIds::rate, "0", 0.1f },
        { ParameterIds::rate, "abc", 0.1f },
        { ParameterIds::rate, "nan", 0.1f },
        { ParameterIds::rate, "-inf", 0.1f },
        { ParameterIds::rate, "1e300", 10000.0f },
        { ParameterIds::depth, "nan", 0.0f },
        { ParameterIds::depth, "250", 100.0f },
        { ParameterIds::volume, "inf", 12.0f },
        { ParameterIds::volume, "-1e300", -12.0f },
        { ParameterIds::shape, "-3", 0.0f },
        // Exponents the framework's own number reader would overflow on.
        { ParameterIds::rate, "1e3444444444", 10000.0f },
        { ParameterIds::volume, "-7.5E+3444444444", -12.0f },
        { ParameterIds::depth, "1e-3444444444", 0.0f },
        { ParameterIds::dryWet, "0e99999999999999999999", 0.0f },
        { ParameterIds::rate, "1e2147483647", 10000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + c.text);
        // Start away from the expected value so that the load has to move it.
        processor.getValueTreeState().getParameter (c.id)->setValueNotifyingHost (0.5f);
        load ("<PARAM id=\"" + juce::String (c.id) + "\" value=\"" + c.text + "\"/>");

        EXPECT_FLOAT_EQ (value (c.id), c.expected);
        EXPECT_FALSE (std::isnan (normalised (c.id)));
        EXPECT_GE (normalised (c.id), 0.0f);
        EXPECT_LE (normalised (c.id), 1.0f);
    }
}

TEST_F (StateLoading, EveryChildNamingAParameterIsReadSafelyNotOnlyTheLast)
{
    // The framework sets the parameter from each such child in turn; an
    // earlier one must not bring an unreadable or out-of-range number in.
    load ("<PARAM id=\"depth\" value=\"1e3444444444\"/><PARAM id=\"depth\" value=\"-5\"/>"
          "<PARAM id=\"depth\" value=\"40\"/>");
    EXPECT_FLOAT_EQ (value (ParameterIds::depth), 40.0f);

    // The save shows what the load stored for each child. The first two were rewritten to the
    // limits of 0..100, while 40 was in range and kept its text.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "100.0");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("value"), "0.0");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("value"), "40");
}

TEST_F (StateLoading, LoadedValuesAreAnnouncedAndRejectedBlocksAnnounceNothing)
{
    load ("<PARAM id=\"depth\" value=\"40\"/><PARAM id=\"volume\" value=\"0.0\"/>");

    // Only the parameter that changed is announced, with its normalised value.
    ASSERT_EQ (announcements.size(), 1u);
    // Index 2 is depth's place in the processor's parameter list. Volume was already at 0 dB, so
    // loading it changes nothing.
    EXPECT_EQ (announcements[0].first, 2);
    EXPECT_FLOAT_EQ (announcements[0].second, 0.4f);

    // Drops the record of the successful load, so that the check below sees just what the rejected
    // blocks cause.
    announcements.clear();
    // The header has the form a real save has and the text is valid XML, but the root is not
    // Veltrano2.
    const char notOurs[] = "VC2!\x05\0\0\0<a/>";
    processor.setStateInformation (notOurs, (int) sizeof (notOurs));
    processor.setStateInformation (nullptr, 0);
    EXPECT_TRUE (announcements.empty());
    EXPECT_FLOAT_EQ (value (ParameterIds::depth), 40.0f);
}

TEST_F (StateLoading, ParametersAbsentFromTheDocumentKeepTheirValueAndAreSavedWithIt)
{
    processor.getValueTreeState().getParameter (ParameterIds::volume)->setValueNotifyingHost (0.25f); // -6 dB
    load ("<PARAM id=\"depth\" value=\"40\"/>");
    EXPECT_FLOAT_EQ (value (ParameterIds::volume), -6.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);

    // Appended in ID order after the loaded children, each with its value.
    const char* order[] = { "depth", "dryWet", "rate", "shape", "volume" };
    // Must hold before the loop, which uses each child without a null check.
    ASSERT_EQ (xml->getNumChildElements(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (order[i]);
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getStringAttribute ("id"), order[i]);
        // A missing attribute would read as 0, which shape's value also is, so the comparison
        // alone could not notice it.
        ASSERT_TRUE (child->hasAttribute ("value"));
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), value (order[i]));
    }
}
} // namespace
