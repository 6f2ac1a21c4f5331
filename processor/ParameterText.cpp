#include "processor/ParameterText.h"

#include <cmath>

juce::String formatParameterValue (float value)
{
    const double magnitude = std::abs ((double) value);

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

juce::String getLabelForValue (float value,
                               const juce::String& label0,
                               const juce::String& label1,
                               const juce::String& label2,
                               const juce::String& label3,
                               const juce::String& label4)
{
    const int count = label2.isEmpty() ? 2 : label3.isEmpty() ? 3 : label4.isEmpty() ? 4 : 5;
    const auto n = (float) count;

    if (value <= 1.0f / n) return label0;
    if (value <= 2.0f / n) return label1;
    if (value <= 3.0f / n) return label2;
    if (value <= 4.0f / n) return label3;
    return label4;
}
