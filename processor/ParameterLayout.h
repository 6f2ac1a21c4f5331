#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The five parameters, in the order hosts list them: shape, rate, depth,
// dryWet, volume.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Ranges shared by the parameters and anything that needs to map values the
// same way without a processor (the dials, the render tool's option checks).
juce::NormalisableRange<float> makeShapeRange();
juce::NormalisableRange<float> makeRateRange();
juce::NormalisableRange<float> makeLinearRange (float start, float end);
