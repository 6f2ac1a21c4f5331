/*
 * Turns the entries of ParameterTable into the processor's parameters. createParameterLayout walks
 * the table in order, taking each entry's value mapping from makeRange and its text function from
 * textFor. makeRange tests the interval before the skew, so an entry with a positive interval
 * never uses its skew.
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterText.h"
#include "processor/ValueMappings.h"
#include "processor/ValueTextParameter.h"

namespace
{
ValueTextParameter::ValueToText textFor (const ParameterInfo& parameter)
{
    // Compared by address, so only the table's own shape entry gets labels; a copy of it would get
    // number text.
    if (&parameter == &ParameterTable::shape)
        return [] (float value, int) { return shapeTextForValue (value); };

    const juce::String suffix = juce::String (" ") + parameter.unit;
    return [suffix] (float value, int) { return formatParameterValue (value) + suffix; };
}
} // namespace

juce::NormalisableRange<float> makeRange (const ParameterInfo& parameter)
{
    // A choice uses the framework's own mapping and its snapping to steps.
    if (parameter.interval > 0.0f)
        return { parameter.start, parameter.end, parameter.interval };

    if (parameter.skew != 1.0f)
    {
        // Copied so the lambdas hold no reference to parameter after the return. For Rate, skew
        // 0.2 means a fifth power on the way back: proportion 0.25 gives 0.1 + 9999.9 * 0.25^5,
        // about 9.87 Hz.
        const float skew = parameter.skew;
        return { parameter.start, parameter.end,
                 [skew] (float start, float end, float proportion) { return mapWithInverseSkew (0.0f, 1.0f, start, end, skew, proportion); },
                 [skew] (float start, float end, float value) { return mapWithSkew (start, end, 0.0f, 1.0f, skew, value); } };
    }

    return { parameter.start, parameter.end,
             [] (float start, float end, float proportion) { return mapLinear (0.0f, 1.0f, start, end, proportion); },
             [] (float start, float end, float value) { return mapLinear (start, end, 0.0f, 1.0f, value); } };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* parameter : ParameterTable::all)
        layout.add (std::make_unique<ValueTextParameter> (juce::ParameterID { parameter->id }, parameter->name,
                                                          makeRange (*parameter), parameter->defaultValue,
                                                          textFor (*parameter)));

    return layout;
}
