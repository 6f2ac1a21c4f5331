#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A filled bar used to separate groups of controls.
class MyLine : public juce::Component
{
public:
    MyLine() = default;

    // Takes effect at the next repaint.
    void setLineColour (juce::Colour colour);

    void paint (juce::Graphics& g) override;

private:
    juce::Colour lineColour { 0xff646464 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLine)
};
