#include "processor/StoredValueText.h"

#include <limits>

namespace
{
// The shape of a number text as the framework's reader scans it: leading
// white space, a sign, digits with at most one point, then an exponent.
struct Scan
{
    bool negative = false;
    bool nonZeroDigit = false;
    juce::int64 mantissaDigits = 0;
    bool negativeExponent = false;
    juce::int64 exponent = 0; // saturates well above any int
};

Scan scan (const juce::String& text)
{
    constexpr juce::int64 saturation = juce::int64 (1) << 40;

    Scan result;
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        result.negative = (p.getAndAdvance() == '-');

    for (bool point = false;; ++p)
    {
        if (p.isDigit())
        {
            result.mantissaDigits = juce::jmin (saturation, result.mantissaDigits + 1);
            result.nonZeroDigit = result.nonZeroDigit || *p != '0';
        }
        else if (*p == '.' && ! point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }

    if (*p != 'e' && *p != 'E')
        return result;

    ++p;
    if (*p == '-' || *p == '+')
        result.negativeExponent = (p.getAndAdvance() == '-');

    for (; p.isDigit(); ++p)
        result.exponent = juce::jmin (saturation, result.exponent * 10 + (*p - '0'));

    return result;
}

bool overflowsInt (const Scan& s)
{
    return s.exponent + s.mantissaDigits > (juce::int64) std::numeric_limits<int>::max();
}
} // namespace

namespace StoredValueText
{
bool frameworkCanRead (const juce::String& text)
{
    return ! overflowsInt (scan (text));
}

double read (const juce::String& text)
{
    const auto s = scan (text);

    if (! overflowsInt (s))
        return text.getDoubleValue();

    // The exponent alone is beyond any double, whatever the digits before it.
    const double magnitude = (! s.nonZeroDigit || s.negativeExponent) ? 0.0 : std::numeric_limits<double>::infinity();
    return s.negative ? -magnitude : magnitude;
}
} // namespace StoredValueText
