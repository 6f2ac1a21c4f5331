/*
 * Builds the parameter set: the ranges carry their own conversions to and from 0..1, and each
 * parameter pairs a range with a text function. makeParameter joins the two, and
 * createParameterLayout hands the results to the layout, which takes ownership. The range builders
 * can also be called alone.
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"
#include "processor/ValueMappings.h"
#include "processor/ValueTextParameter.h"

namespace
{
// Rate is skewed with exponent 5 so that the musically useful low rates get
// most of the travel: 10 Hz sits at a quarter of the range.
constexpr float rateSkew = 0.2f;

using StringFromValue = std::function<juce::String (float, int)>;

// The lambda keeps the pointer, not a copy of the text, so the suffix must outlive the parameter;
// string literals do. It ignores the maximum length.
StringFromValue withSuffix (const char* suffix)
{
    return [suffix] (float value, int) { return formatParameterValue (value) + suffix; };
}

std::unique_ptr<ValueTextParameter> makeParameter (const char* id,
                                                   const char* name,
                                                   juce::NormalisableRange<float> range,
                                                   float defaultValue,
                                                   StringFromValue toText)
{
    return std::make_unique<ValueTextParameter> (juce::ParameterID { id }, name, range, defaultValue, std::move (toText));
}
} // namespace

// The interval of 1 leaves two legal values, 0 and 1, which select the first and second label.
juce::NormalisableRange<float> makeShapeRange()
{
    return { 0.0f, 1.0f, 1.0f };
}

juce::NormalisableRange<float> makeRateRange()
{
    // The first function goes from 0..1 to Hz, the second back. Halfway, 0.5 to the power 5 is
    // 0.03125, which gives about 312.6 Hz.
    return { 0.1f,
             10000.0f,
             [] (float start, float end, float proportion) { return mapWithInverseSkew (0.0f, 1.0f, start, end, rateSkew, proportion); },
             [] (float start, float end, float value) { return mapWithSkew (start, end, 0.0f, 1.0f, rateSkew, value); } };
}

// start and end must differ, as the mapping back divides by their difference. On -12..12 a
// proportion of 0.75 gives 6.
juce::NormalisableRange<float> makeLinearRange (float start, float end)
{
    return { start,
             end,
             [] (float s, float e, float proportion) { return mapLinear (0.0f, 1.0f, s, e, proportion); },
             [] (float s, float e, float value) { return mapLinear (s, e, 0.0f, 1.0f, value); } };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeParameter (ParameterIds::shape, "Shape", makeShapeRange(), 0.0f,
                               [] (float value, int) { return shapeTextForValue (value); }));
    layout.add (makeParameter (ParameterIds::rate, "Rate", makeRateRange(), 0.1f, withSuffix (" Hz")));
    layout.add (makeParameter (ParameterIds::depth, "Depth", makeLinearRange (0.0f, 100.0f), 0.0f, withSuffix (" %")));
    layout.add (makeParameter (ParameterIds::dryWet, "Dry/Wet", makeLinearRange (0.0f, 100.0f), 100.0f, withSuffix (" %")));
    layout.add (makeParameter (ParameterIds::volume, "Volume", makeLinearRange (-12.0f, 12.0f), 0.0f, withSuffix (" dB")));

    return layout;
}
