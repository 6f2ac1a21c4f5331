/*
 * Keeps a selector's labels and icons under 1-based positions and maps a value in 0..1 to one of
 * them, whose label becomes the value text; a negative cell falls back to position 1.
 */
#include "editor/components/MyMultiButtonSlider.h"

#include "processor/ParameterText.h"

MyMultiButtonSlider::MyMultiButtonSlider() = default;

void MyMultiButtonSlider::addLabel (juce::String label)
{
    labels.add (std::move (label));
    ++positionCount;
}

void MyMultiButtonSlider::setIcon (int position, int iconType)
{
    if (position >= 1 && position <= maxPositions)
        iconTypes[position - 1] = iconType;
}

int MyMultiButtonSlider::positionForValue (float value) const
{
    const int cell = cellForValue (value, positionCount);
    return cell >= 0 ? cell + 1 : 1;
}

juce::String MyMultiButtonSlider::textForValue (double value) const
{
    return labels[positionForValue ((float) value) - 1];
}
