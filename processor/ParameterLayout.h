#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The five parameters, in the order hosts list them: shape, rate, depth,
// dryWet, volume. Each is a ValueTextParameter.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Ranges shared by the parameters and anything that needs to map values the
// same way without a processor (the render tool's option checks). The editor
// takes them from the parameters it is attached to.
juce::NormalisableRange<float> makeShapeRange();
juce::NormalisableRange<float> makeRateRange();
juce::NormalisableRange<float> makeLinearRange (float start, float end);
