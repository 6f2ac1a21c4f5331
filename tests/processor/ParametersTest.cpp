/*
 * Checks the numbers and texts a host gets for the five parameters, then the functions that
 * produce them. The ParameterSet tests build a processor and go through its parameter objects, so
 * ranges, stepping and text functions are tested together. The plain tests call the formatting,
 * cell and mapping functions directly, without a processor. Nearly all of them walk a table of
 * cases and print the failing input, so a new value needs just a new row.
 */
#include "ProcessorFixture.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"
#include "processor/ValueMappings.h"
#include "processor/ValueTextParameter.h"
#include "processor/VeltranoAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Parameters as the host sees them: through the processor's parameter list.
class ParameterSet : public ProcessorFixture
{
};

TEST_F (ParameterSet, HostListsFiveParametersInOrderWithNamesAndDefaults)
{
    struct Expected
    {
        const char* id;
        const char* name;
        // In 0..1, not in the parameter's units: Volume's 0.5 is the middle of -12..12 dB, which
        // is 0 dB.
        float defaultNormalised;
        const char* defaultText;
    };
    const Expected expected[] = {
        { ParameterIds::shape, "Shape", 0.0f, "Sine" },
        { ParameterIds::rate, "Rate", 0.0f, "0.10 Hz" },
        { ParameterIds::depth, "Depth", 0.0f, "0.00 %" },
        { ParameterIds::dryWet, "Dry/Wet", 1.0f, "100 %" },
        { ParameterIds::volume, "Volume", 0.5f, "0.00 dB" },
    };

    const auto& params = processor.getParameters();
    // Stops the test here on a wrong count, because the loop below indexes both lists up to 4.
    ASSERT_EQ (params.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (p, nullptr) << i;
        EXPECT_EQ (p->getParameterID(), expected[i].id);
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // Called through the base class, since AudioParameterFloat declares getDefaultValue
        // private.
        EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue(), expected[i].defaultNormalised) << expected[i].id;
        EXPECT_EQ (p->getCurrentValueAsText(), expected[i].defaultText) << expected[i].id;
    }
}

TEST_F (ParameterSet, NormalisedValuesMapToHostUnitsAndTexts)
{
    struct Case
    {
        const char* id;
        float normalised;
        float value;
        const char* text;
    };
    // Rate follows a fifth-power curve from 0.1 to 10000 Hz: 0.5 gives 0.03125 * 9999.9 + 0.1 =
    // 312.6. Shape moves in whole steps, so 0.49 becomes 0 and 0.5 becomes 1 before a label is
    // chosen.
    const Case cases[] = {
        { ParameterIds::rate, 0.0f, 0.1f, "0.10 Hz" },
        { ParameterIds::rate, 0.2f, 3.30f, "3.30 Hz" },
        { ParameterIds::rate, 0.25f, 9.866f, "9.87 Hz" },
        { ParameterIds::rate, 0.5f, 312.6f, "312 Hz" },
        { ParameterIds::rate, 0.75f, 2373.1f, "2.37k Hz" },
        { ParameterIds::rate, 1.0f, 10000.0f, "10.0k Hz" },
        { ParameterIds::depth, 0.5f, 50.0f, "50.0 %" },
        { ParameterIds::dryWet, 1.0f, 100.0f, "100 %" },
        { ParameterIds::volume, 0.0f, -12.0f, "-12.0 dB" },
        { ParameterIds::volume, 0.625f, 3.0f, "3.00 dB" },
        { ParameterIds::shape, 0.49f, 0.0f, "Sine" },
        { ParameterIds::shape, 0.5f, 1.0f, "Square" },
        { ParameterIds::shape, 1.0f, 1.0f, "Square" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        const float value = p.convertFrom0to1 (c.normalised);
        // The tolerance is a thousandth of the expected value; the small constant keeps it above
        // zero for the rows that expect 0.
        EXPECT_NEAR (value, c.value, std::abs (c.value) * 1.0e-3f + 1.0e-6f) << c.id << " at " << c.normalised;
        EXPECT_EQ (p.getText (c.normalised, 1024), c.text) << c.id << " at " << c.normalised;
    }

    // The inverse curve takes the fifth root: (10 - 0.1) / 9999.9 is about 0.00099, whose fifth
    // root is about 0.251.
    EXPECT_NEAR (parameter (ParameterIds::rate).convertTo0to1 (10.0f), 0.251f, 5.0e-4f);
    EXPECT_NEAR (parameter (ParameterIds::rate).convertTo0to1 (1000.0f), 0.631f, 5.0e-4f);
}

TEST_F (ParameterSet, TypedTextReadsItsLeadingNumber)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    const Case cases[] = {
        { ParameterIds::rate, "2.50k Hz", 2.5f }, // the "k" is not interpreted
        { ParameterIds::volume, "6.00 dB", 6.0f },
        { ParameterIds::depth, "loud", 0.0f },   // no number: 0
        { ParameterIds::shape, "Square", 0.0f }, // labels do not parse back
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        // getValueForText returns a 0..1 value, so it is converted back to the parameter's units
        // before comparing. "Square" has no leading number, reads as 0 and therefore selects Sine.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValueForText (c.text)), c.value) << c.id << " '" << c.text << "'";
    }
}

// The number of decimals follows from the magnitude before rounding, so 9.999 keeps two and
// becomes 10.00, and 99.96 keeps one and becomes 100.0. From 100 up the decimals are cut, not
// rounded: 312.6 gives 312. A negative value that rounds to zero loses its sign.
TEST (ParameterText, FormatsByMagnitudeKeepingTheSign)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        { 0.0f, "0.00" },    { 0.004f, "0.00" },  { -0.004f, "0.00" }, { 0.1f, "0.10" },
        { 6.5f, "6.50" },    { -3.5f, "-3.50" },  { 9.999f, "10.00" }, { -12.0f, "-12.0" },
        { 50.0f, "50.0" },   { 99.96f, "100.0" }, { 100.0f, "100" },   { 312.6f, "312" },
        { 2373.0f, "2.37k" }, { 10000.0f, "10.0k" },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (formatParameterValue (c.value), c.text) << c.value;
}

// The range 0..1 is split into count equal cells. With three cells the boundaries are 1/3, 2/3 and
// 1, so 0.34 lies in cell 1 and 0.67 in cell 2. Values below 0 land in cell 0; values above 1, NaN
// and a count of zero find no cell and give -1.
TEST (ParameterText, ValueFallsIntoTheFirstCellItDoesNotExceed)
{
    struct Case
    {
        float value;
        int count;
        int cell;
    };
    const Case cases[] = {
        { 0.0f, 2, 0 },
        { 0.5f, 2, 0 },
        { 0.51f, 2, 1 },
        { 1.0f, 2, 1 }, // a boundary belongs to the lower cell
        { 0.34f, 3, 1 },
        { 0.67f, 3, 2 },
        { 0.81f, 5, 4 },
        { -1.0f, 2, 0 },
        { 1.01f, 2, -1 },
        { 0.5f, 0, -1 },
        { std::nanf (""), 2, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (cellForValue (c.value, c.count), c.cell) << c.value << " in " << c.count << " cells";

    EXPECT_EQ (getShapeLabels(), juce::StringArray ({ "Sine", "Square" }));
    // Unlike the host's text for a normalised 0.5, nothing steps the value to 1 first here, so the
    // cell boundary rule applies and the label is Sine.
    EXPECT_EQ (shapeTextForValue (0.5f), "Sine");
    EXPECT_EQ (shapeTextForValue (0.51f), "Square");
    EXPECT_EQ (shapeTextForValue (1.5f), "") << "no label past the last cell";
}

// The editor shows a dial's text for the value it holds, the parameter's
// value in its units; that text must be the one the host shows for the
// normalised value it set. Rate at 0.08524 is a value whose text a round
// trip through 0..1 would change.
TEST_F (ParameterSet, TextForAPlainValueIsTheHostsText)
{
    for (const auto* id : { ParameterIds::shape, ParameterIds::rate, ParameterIds::depth, ParameterIds::dryWet, ParameterIds::volume })
    {
        auto* p = dynamic_cast<ValueTextParameter*> (&parameter (id));
        ASSERT_NE (p, nullptr) << id;

        // At 0.08524 Rate is about 0.145 Hz, on the edge between the texts 0.14 and 0.15, where
        // the smallest rounding error shows.
        for (float normalised : { 0.0f, 0.0852399915f, 0.25f, 0.49f, 0.5f, 0.51f, 0.77f, 1.0f })
            EXPECT_EQ (p->getTextForValue (p->convertFrom0to1 (normalised)), parameter (id).getText (normalised, 0)) << id << " at " << normalised;
    }
}

TEST (ValueMappings, SkewedAndLinearMappingsRoundTrip)
{
    // The arguments are the source range, the target range, the skew where there is one, and last
    // the value.
    EXPECT_FLOAT_EQ (mapLinear (0.0f, 1.0f, -12.0f, 12.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ (mapLinear (-12.0f, 12.0f, 0.0f, 1.0f, 6.0f), 0.75f);
    // A skew of 0.2 means an exponent of 1 / 0.2 = 5 on the way to the units, and 0.5 to the fifth
    // is 0.03125.
    EXPECT_FLOAT_EQ (mapWithInverseSkew (0.0f, 1.0f, 0.1f, 10000.0f, 0.2f, 0.5f), 0.03125f * 9999.9f + 0.1f);
    EXPECT_FLOAT_EQ (mapWithSkew (0.1f, 10000.0f, 0.0f, 1.0f, 0.2f, 0.1f), 0.0f);

    for (const float x : { 0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f })
    {
        const float value = mapWithInverseSkew (0.0f, 1.0f, 0.1f, 10000.0f, 0.2f, x);
        EXPECT_NEAR (mapWithSkew (0.1f, 10000.0f, 0.0f, 1.0f, 0.2f, value), x, 1.0e-5f) << x;
    }
}
} // namespace
