#pragma once

#include <juce_core/juce_core.h>

// Number text used by the parameters' value texts and by the dials:
// three significant figures or so, "k" above a thousand.
juce::String formatParameterValue (float value);
