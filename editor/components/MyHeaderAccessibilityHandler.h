#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MyHeaderTarvoB2;

// What a screen reader finds in the header: a button titled and described by
// the bar, whose read-only value is the text the bar shows ("Vibrato" or the
// version) and whose press switches between the two.
class MyHeaderAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit MyHeaderAccessibilityHandler (MyHeaderTarvoB2& header);

private:
    class ShownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyHeaderAccessibilityHandler)
};
