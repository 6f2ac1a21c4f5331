#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MySlider;

// What a screen reader finds in a dial or the selector: a slider titled and
// described by its component, whose value is the position on the parameter's
// 0..1 travel, read out as the control shows it ("5.00 Hz", "Sine"), and
// moved in the keys' steps, small and large. Every change it makes is a host
// gesture.
class MySliderAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit MySliderAccessibilityHandler (MySlider& slider);

private:
    class TravelValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySliderAccessibilityHandler)
};
