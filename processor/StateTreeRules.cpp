/*
 * Repairs a loaded parameter tree in place, matching children to parameters by "id". One pass
 * appends children for parameters the tree lacks, the other rewrites unusable values; both walk
 * the processor's ranged parameters through forEachParameter. The edits pass no undo manager, so
 * they cannot be undone.
 */
#include "processor/StateTreeRules.h"

#include "processor/StoredValueText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier parameterType { "PARAM" };

template <typename Callback>
void forEachParameter (juce::AudioProcessorValueTreeState& state, Callback&& callback)
{
    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            callback (*ranged);
}

// The framework reads a stored value as a double and narrows it to float.
bool liesInRange (double stored, const juce::NormalisableRange<float>& range)
{
    if (std::isnan (stored))
        return false;

    const auto largest = (double) std::numeric_limits<float>::max();
    // Clamping comes first because narrowing a double beyond float's range is undefined. The
    // comparison then uses the float: a stored 0.1 equals Rate's start once narrowed, though as a
    // double it lies just below it.
    const auto asFloat = (float) juce::jlimit (-largest, largest, stored);
    return range.start <= asFloat && asFloat <= range.end;
}

float nearestValueInRange (double stored, const juce::NormalisableRange<float>& range)
{
    if (std::isnan (stored))
        stored = 0.0;

    return (float) juce::jlimit ((double) range.start, (double) range.end, stored);
}
} // namespace

namespace StateTreeRules
{
juce::ValueTree findParameterChild (const juce::ValueTree& root, const juce::String& parameterId)
{
    // Runs backwards, so the first match found is the last such child.
    for (int i = root.getNumChildren(); --i >= 0;)
    {
        auto child = root.getChild (i);

        if (child.getProperty (idProperty).toString() == parameterId)
            return child;
    }

    return {};
}

void addMissingParameters (juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& state)
{
    juce::Array<juce::RangedAudioParameter*> missing;

    forEachParameter (state, [&] (juce::RangedAudioParameter& parameter) {
        if (! findParameterChild (loaded, parameter.paramID).isValid())
            missing.add (&parameter);
    });

    // Sorting makes the appended order independent of the processor's own: depth, dryWet, rate,
    // shape, volume if all are missing.
    std::sort (missing.begin(), missing.end(), [] (auto* a, auto* b) { return a->paramID.compare (b->paramID) < 0; });

    for (auto* parameter : missing)
    {
        juce::ValueTree child (parameterType);
        child.setProperty (idProperty, parameter->paramID, nullptr);
        child.setProperty (valueProperty, (double) state.getRawParameterValue (parameter->paramID)->load(), nullptr);
        loaded.appendChild (child, nullptr);
    }
}

void bringValuesIntoRange (juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& state)
{
    forEachParameter (state, [&] (juce::RangedAudioParameter& parameter) {
        const auto& range = parameter.getNormalisableRange();

        // The framework reads the value of every child that names the
        // parameter, in document order, before the last one wins.
        for (auto child : loaded)
        {
            // A child with no stored value has nothing to correct and stays as it is.
            if (child.getProperty (idProperty).toString() != parameter.paramID || ! child.hasProperty (valueProperty))
                continue;

            const auto text = child.getProperty (valueProperty).toString();
            const auto stored = StoredValueText::read (text);

            // The text check is needed besides the range check: "0e3444444444" reads as 0, inside
            // Depth's range, but would overflow the framework's reader. Setting the property on
            // child changes loaded too, since both refer to the same data.
            if (! StoredValueText::frameworkCanRead (text) || ! liesInRange (stored, range))
                child.setProperty (valueProperty, (double) nearestValueInRange (stored, range), nullptr);
        }
    });
}
} // namespace StateTreeRules
