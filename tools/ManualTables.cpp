#include "tools/ManualTables.h"

#include "processor/ParameterText.h"

#include <cmath>
#include <cstring>

namespace
{
bool isShape (const ParameterInfo& parameter)
{
    return std::strcmp (parameter.id, ParameterTable::shape.id) == 0;
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// A number with its unit, thousands as "k" ("10 kHz"), a true minus sign, and
// a plus where the range also runs below zero, so that "+12" reads as the
// boost it is.
juce::String quantity (float value, const char* unit, bool showPlus)
{
    juce::String prefix;
    if (std::abs (value) >= 1000.0f && *unit != '\0')
    {
        value /= 1000.0f;
        prefix = "k";
    }

    auto number = juce::String::formatted ("%g", (double) std::abs (value));
    if (value < 0.0f)
        number = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + number;
    else if (value > 0.0f && showPlus)
        number = "+" + number;

    return *unit == '\0' ? number : number + " " + prefix + unit;
}

juce::String unitOf (const juce::String& quantityText)
{
    return quantityText.fromFirstOccurrenceOf (" ", false, false);
}
} // namespace

juce::String ManualTables::rangeOf (const ParameterInfo& parameter)
{
    if (isShape (parameter))
    {
        juce::StringArray labels;
        for (const auto& label : getShapeLabels())
            labels.add (quoted (label));
        return labels.joinIntoString (", ");
    }

    const bool showPlus = parameter.start < 0.0f;
    const auto start = quantity (parameter.start, parameter.unit, showPlus);
    const auto end = quantity (parameter.end, parameter.unit, showPlus);

    // The unit once, at the end, unless the two ends are written in different
    // ones ("0.1 Hz to 10 kHz").
    if (unitOf (start) == unitOf (end))
        return start.upToFirstOccurrenceOf (" ", false, false) + " to " + end;
    return start + " to " + end;
}

juce::String ManualTables::defaultOf (const ParameterInfo& parameter)
{
    if (isShape (parameter))
        return quoted (shapeTextForValue (parameter.defaultValue));
    return quantity (parameter.defaultValue, parameter.unit, false);
}

juce::String ManualTables::controls()
{
    juce::String text;
    for (const auto* parameter : ParameterTable::all)
        text << parameter->name << "\t" << rangeOf (*parameter) << "\t" << defaultOf (*parameter) << "\n";
    return text;
}
