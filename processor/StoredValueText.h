#pragma once

#include <juce_core/juce_core.h>

// The number a saved value text stands for.
//
// The framework's text-to-number reader (String::getDoubleValue, and every
// conversion of a text property to a number) adds up the exponent and the
// mantissa's digit count in an int without a bound, so a text such as
// "1e3444444444" overflows it. Such a text never comes from a save; it can come
// from a damaged or crafted project. Everything that reads stored values checks
// here first, and such texts never reach the framework.
namespace StoredValueText
{
// False when the framework's reader would overflow on the text.
bool frameworkCanRead (const juce::String& text);

// The framework's reading of the text where it can read it; otherwise what the
// text means: zero for a zero mantissa, else infinity or zero by the
// exponent's sign, with the text's sign.
double read (const juce::String& text);
} // namespace StoredValueText
