/*
 * Checks how stored number texts are read, split by whether the framework's own reader may be
 * used. Where frameworkCanRead is true, read must give exactly what getDoubleValue gives, even for
 * text that holds no number. Where it is false, the exponent is too large for that reader and the
 * results are listed by hand.
 */
#include "processor/StoredValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST (StoredValueText, TextsTheFrameworkReadsKeepItsReading)
{
    const char* texts[] = { "0.0", "100.0", "0.1000000014901161", "-12", " 5", "+3.5e1", "1e300", "1e-400",
                            "2.5e-3", "abc", "", "nan", "-inf", "1e", "1e+", ".5", "5.", "7e999999999",
                            "0.000000000000000000000000000000001e30" };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (StoredValueText::frameworkCanRead (text));

        const auto expected = juce::String (text).getDoubleValue();
        const auto read = StoredValueText::read (text);
        // NaN is unequal to itself, so it needs its own check.
        if (std::isnan (expected))
            EXPECT_TRUE (std::isnan (read));
        else
            EXPECT_EQ (read, expected);
    }
}

TEST (StoredValueText, ExponentsBeyondAnIntAreReadWithoutTheFramework)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        { "1e3444444444", inf },
        { "-1e3444444444", -inf },
        { "1e-3444444444", 0.0 },
        { "-2.5E-99999999999999999999999", -0.0 },
        { "0e3444444444", 0.0 },
        { "000.000e+3444444444", 0.0 },
        { "1e2147483647", inf }, // one more than an int holds, with the digit
        { "  +9.9e4000000000x", inf },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_FALSE (StoredValueText::frameworkCanRead (c.text));
        const auto read = StoredValueText::read (c.text);
        EXPECT_EQ (read, c.expected);
        // -0.0 compares equal to 0.0, so the sign is checked separately; it comes from the
        // mantissa, even when the number shrinks to zero.
        EXPECT_EQ (std::signbit (read), std::signbit (c.expected));
    }
}
} // namespace
