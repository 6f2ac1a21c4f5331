#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Rules for the parameter tree that the value-tree state saves and restores.
// The framework attaches each parameter to the last child of the root whose
// "id" names it, whatever that child's tag; everything else in a loaded
// document is kept and written back untouched.
namespace StateTreeRules
{
// The child a parameter follows, or an invalid tree when none names it.
juce::ValueTree findParameterChild (const juce::ValueTree& root, const juce::String& parameterId);

// Appends a "PARAM" child holding the current value for every parameter that
// no child of a loaded document names, in parameter-ID order. Left to itself
// the framework appends a bare child and so resets the parameter to its
// default; with the child in place the parameter keeps its value, and the
// next save writes that value.
void addMissingParameters (juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& state);

// Replaces each stored value that lies outside its parameter's range, or is
// NaN (read as 0), with the nearest value inside it, before the framework
// reads the tree. The skewed rate mapping turns numbers below its start into
// NaN, which would otherwise reach the engine. A text that the framework's
// number reader cannot read safely is replaced by its value the same way.
// Values inside the range keep their text as loaded.
void bringValuesIntoRange (juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& state);
} // namespace StateTreeRules
