#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A float parameter that also gives its value text for a value in its own
// units, not only for a normalised one: the editor shows exactly the text of
// the value its control holds, without a round trip through 0..1 that can
// move a skewed value by an ulp and its text by a digit.
class ValueTextParameter : public juce::AudioParameterFloat
{
public:
    using ValueToText = std::function<juce::String (float value, int maximumStringLength)>;

    ValueTextParameter (const juce::ParameterID& id,
                        const juce::String& parameterName,
                        juce::NormalisableRange<float> parameterRange,
                        float defaultValue,
                        ValueToText valueToText);

    // The value text hosts see, for a value in the parameter's units.
    juce::String getTextForValue (float plainValue) const;

private:
    ValueToText toText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueTextParameter)
};
