#pragma once

#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The five parameters of ParameterTable, in the order hosts list them. Each
// is a ValueTextParameter.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// A parameter's range, for anything that needs to map values the same way
// without a processor. The editor takes them from the parameters it is
// attached to.
juce::NormalisableRange<float> makeRange (const ParameterInfo& parameter);
