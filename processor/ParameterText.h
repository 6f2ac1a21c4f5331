#pragma once

#include <juce_core/juce_core.h>

// Number text used by the parameters' value texts and by the dials:
// three significant figures or so, "k" above a thousand.
juce::String formatParameterValue (float value);

// Picks one of up to five labels for a value in 0..1; empty trailing labels
// shrink the number of cells.
juce::String getLabelForValue (float value,
                               const juce::String& label0,
                               const juce::String& label1,
                               const juce::String& label2,
                               const juce::String& label3,
                               const juce::String& label4);
