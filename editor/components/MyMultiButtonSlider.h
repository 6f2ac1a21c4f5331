#pragma once

#include "editor/components/MySlider.h"
#include "editor/components/WaveformIcon.h"

// A slider shown as a stack of up to five cells, one per position, each with
// a label or a waveform icon. Holds the positions and the value-to-cell rule;
// subclasses decide orientation and drawing.
class MyMultiButtonSlider : public MySlider
{
public:
    static constexpr int maxPositions = 5;

    MyMultiButtonSlider();

    void addLabel (juce::String label);
    void setIcon (int position, int iconType);

    // 1-based cell for a value in 0..1, by the rule the parameter's value
    // text follows: the first k with value <= k / count.
    int positionForValue (float value) const;

    // The label of the cell the value lights, which its icon stands for.
    juce::String textForValue (double value) const override;

protected:
    int positionCount = 0;
    int currentPosition = 1;
    float cornerSize = 3.0f;
    float labelOffset = 1.0f;
    int iconTypes[maxPositions] = { noIcon, noIcon, noIcon, noIcon, noIcon };
    juce::StringArray labels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyMultiButtonSlider)
};
