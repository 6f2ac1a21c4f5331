/*
 * Compares the range and default texts that ManualTables writes with the exact wording expected,
 * for entries of ParameterTable and two made-up parameters.
 */
#include "tools/ManualTables.h"

#include <gtest/gtest.h>

// The manual's texts for the real parameters, and the rules behind them on
// ranges the plug-in does not have yet.
TEST (ManualTablesTest, WritesRangesAndDefaultsAsPeopleReadThem)
{
    // Negative numbers are expected with the real minus sign, U+2212, not a hyphen.
    const auto minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const ParameterInfo kiloAtBothEnds { "k", "K", 1000.0f, 20000.0f, 1.0f, 0.0f, 2500.0f, "Hz" };
    const ParameterInfo belowZero { "b", "B", -60.0f, -6.0f, 1.0f, 0.0f, -6.0f, "dB" };

    // The unit appears once when both ends share it, as in 1 to 20 kHz, and twice otherwise. The
    // upper end gets a plus only where the range runs from below zero to above it.
    const struct
    {
        const ParameterInfo& parameter;
        juce::String range, defaultValue;
    } cases[] = {
        { ParameterTable::shape, "\"Sine\", \"Square\"", "\"Sine\"" },
        { ParameterTable::rate, "0.1 Hz to 10 kHz", "0.1 Hz" },
        { ParameterTable::depth, "0 to 100 %", "0 %" },
        { ParameterTable::dryWet, "0 to 100 %", "100 %" },
        { ParameterTable::volume, minus + "12 to +12 dB", "0 dB" },
        { kiloAtBothEnds, "1 to 20 kHz", "2.5 kHz" },
        { belowZero, minus + "60 to " + minus + "6 dB", minus + "6 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter.name);
        EXPECT_EQ (ManualTables::rangeOf (c.parameter), c.range);
        EXPECT_EQ (ManualTables::defaultOf (c.parameter), c.defaultValue);
    }
}
