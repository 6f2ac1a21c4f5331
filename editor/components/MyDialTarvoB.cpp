#include "editor/components/MyDialTarvoB.h"

#include <cmath>

namespace
{
constexpr float sweepHalfAngle = 2.6179938f; // 150 degrees either side of straight up
constexpr float thirtyDegrees = 0.5235988f;
constexpr float strokeWidth = 3.0f;
}

MyDialTarvoB::MyDialTarvoB()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setRotaryParameters ({ -sweepHalfAngle, sweepHalfAngle, true });
}

void MyDialTarvoB::setRadius (float newRadius)
{
    radius = newRadius;
}

// The dial places the value with its range's own curve, which the
// attachment takes from the parameter, so the pointer sits at the
// parameter's normalised value, the one the vertical drag moves.
float MyDialTarvoB::getSweepProportion()
{
    return (float) juce::Slider::valueToProportionOfLength (getValue());
}

float MyDialTarvoB::getPointerAngle()
{
    const auto rotary = getRotaryParameters();
    return rotary.startAngleRadians + (rotary.endAngleRadians - rotary.startAngleRadians) * getSweepProportion();
}

void MyDialTarvoB::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const auto rotary = getRotaryParameters();
    const float start = rotary.startAngleRadians;
    const float end = rotary.endAngleRadians;

    const float p = getSweepProportion();
    const auto text = getValueText();

    const float cx = (float) width * 0.5f;
    const float cy = titleHeight + 3.0f + 1.5f + radius;
    const float drop = radius * std::cos (thirtyDegrees) + radius + 3.0f;
    const float valueAngle = start + (end - start) * p;
    const float arcStart = start + (end - start) * arcOrigin;

    g.setFont (font);

    g.setColour (titleColour);
    g.drawText (getName(), juce::Rectangle<int> (0, 0, width, (int) titleHeight).toFloat(),
                juce::Justification::centred, true);

    g.setColour (valueTextColour);
    g.drawText (text,
                juce::Rectangle<int> (0, (int) (titleHeight + 3.0f + drop + 5.0f), width, (int) titleHeight).toFloat(),
                juce::Justification::centred, true);

    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc (cx, cy, radius, radius, 0.0f, start, end, true);
    g.setColour (trackColour);
    g.strokePath (track, stroke);

    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, radius, radius, 0.0f, arcStart, valueAngle, true);
    g.setColour (valueArcColour);
    g.strokePath (valueArc, stroke);

    // A bar from just below the centre to the outer edge of the arc stroke.
    juce::Path pointer;
    pointer.addRoundedRectangle (-1.5f, 1.5f - (radius + 3.0f), 3.0f, radius + 3.0f, 1.5f, 1.5f,
                                 true, true, true, true);
    pointer.applyTransform (juce::AffineTransform::rotation (valueAngle).translated (cx, cy));
    g.setColour (pointerColour);
    g.fillPath (pointer);
}
