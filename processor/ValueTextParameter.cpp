/*
 * Gives one text function two users: the base class, which calls it for hosts, and
 * getTextForValue, which skips normalising.
 */
#include "processor/ValueTextParameter.h"

// The base class is initialised before toText, so it gets its copy of valueToText before the move
// empties it.
ValueTextParameter::ValueTextParameter (const juce::ParameterID& id,
                                        const juce::String& parameterName,
                                        juce::NormalisableRange<float> parameterRange,
                                        float defaultValue,
                                        ValueToText valueToText)
    : juce::AudioParameterFloat (id,
                                 parameterName,
                                 parameterRange,
                                 defaultValue,
                                 juce::AudioParameterFloatAttributes()
                                     .withLabel ("")
                                     .withCategory (juce::AudioProcessorParameter::genericParameter)
                                     .withStringFromValueFunction (valueToText)),
      toText (std::move (valueToText))
{
}

juce::String ValueTextParameter::getTextForValue (float plainValue) const
{
    // The 0 fills the maximum length argument, which the functions passed in by
    // createParameterLayout ignore.
    return toText (plainValue, 0);
}
