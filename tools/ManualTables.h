#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

// The musicians' manual's texts for what the parameters are, so that its
// controls table shows the ranges and defaults the plug-in has rather than
// a copy that can fall behind. The manual writes numbers as people read
// them, not as the editor shows them: "0.1 Hz to 10 kHz", "−12 to +12 dB".
class ManualTables
{
public:
    // "0 to 100 %"; a choice's labels, quoted: "\"Sine\", \"Square\"".
    static juce::String rangeOf (const ParameterInfo& parameter);
    static juce::String defaultOf (const ParameterInfo& parameter);

    // One line a parameter, in the order hosts list them: name, range and
    // default, tab-separated, for scripts/build-manual.sh.
    static juce::String controls();
};
