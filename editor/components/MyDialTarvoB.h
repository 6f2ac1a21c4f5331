#pragma once

#include "editor/components/MySlider.h"

// The editor's knob: name on top, a 300-degree track with a value arc and a
// pointer, and the value with its unit underneath.
class MyDialTarvoB : public MySlider
{
public:
    MyDialTarvoB();

    void setRadius (float newRadius);

    void paint (juce::Graphics& g) override;

    // Where the pointer points, in radians (0 up, clockwise), for the current value.
    float getPointerAngle();

private:
    float getSweepProportion();

    float radius = 15.0f;
    float titleHeight = 11.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyDialTarvoB)
};
