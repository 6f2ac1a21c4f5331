#pragma once

#include <juce_core/juce_core.h>

// Number text used by the parameters' value texts and by the dials:
// three significant figures or so, "k" above a thousand.
juce::String formatParameterValue (float value);

// The Shape parameter's choices, in the order of its values. Hosts show them
// as its value texts and saved projects may hold them, so they never change.
juce::StringArray getShapeLabels();

// Which of `count` equal cells of 0..1 a value falls into, from 0: the first
// k with value <= (k + 1) / count, so a boundary belongs to the lower cell;
// -1 past the last (and for NaN). The selector lights the same cell that
// the parameter names.
int cellForValue (float value, int count);

// Shape's value text: the label of the cell the value falls into. Anything
// up to 0.5 reads "Sine", negative values included; empty above 1 and for
// NaN. See shapeSelectsTriangle (ParameterTable.h) for why the engine's rule
// may differ at exactly 0.5.
juce::String shapeTextForValue (float value);
