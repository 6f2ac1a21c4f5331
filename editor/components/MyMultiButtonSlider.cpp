#include "editor/components/MyMultiButtonSlider.h"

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
    for (int k = 1; k <= maxPositions; ++k)
        if (value <= (float) k / (float) positionCount)
            return k;

    return 1;
}

juce::String MyMultiButtonSlider::getLabelForValue (float value,
                                                    const juce::String& label0,
                                                    const juce::String& label1,
                                                    const juce::String& label2,
                                                    const juce::String& label3,
                                                    const juce::String& label4)
{
    // clang-format off
    const int count = label2.isEmpty() ? 2 : label3.isEmpty() ? 3 : label4.isEmpty() ? 4 : 5;
    // clang-format on
    const auto n = (float) count;

    if (value <= 1.0f / n) return label0;
    if (value <= 2.0f / n) return label1;
    if (value <= 3.0f / n) return label2;
    if (value <= 4.0f / n) return label3;
    return label4;
}
