/*
 * Turns parameter values into display text, choosing decimals by magnitude and labels by cell.
 */
#include "processor/ParameterText.h"

#include <cmath>

juce::String formatParameterValue (float value)
{
    const double magnitude = std::abs ((double) value);

    // A fixed text keeps a minus sign off values that would round to zero, such as -0.004.
    if (magnitude < 0.005)
        return "0.00";
    if (magnitude < 10.0)
        return juce::String ((double) value, 2);
    if (magnitude < 100.0)
        return juce::String ((double) value, 1);
    if (magnitude < 1000.0)
        return juce::String ((int) floorf (value));
    if (magnitude < 10000.0)
        return juce::String ((double) value / 1000.0, 2) + "k";
    return juce::String ((double) value / 1000.0, 1) + "k";
}

juce::StringArray getShapeLabels()
{
    return { "Sine", "Square" };
}

int cellForValue (float value, int count)
{
    for (int k = 1; k <= count; ++k)
        if (value <= (float) k / (float) count)
            return k - 1;

    return -1;
}

juce::String shapeTextForValue (float value)
{
    const auto labels = getShapeLabels();
    // Above 1 the index is -1, for which StringArray returns an empty string.
    return labels[cellForValue (value, labels.size())];
}
