#include "editor/components/MySliderAccessibilityHandler.h"

#include "editor/components/MySlider.h"

// The travel rather than the value in its unit: a screen reader's increment
// then moves a skewed dial such as Rate by the same share as the arrow keys,
// where a step in hertz would be far too coarse at the bottom of the range.
class MySliderAccessibilityHandler::TravelValue : public juce::AccessibilityValueInterface
{
public:
    explicit TravelValue (MySlider& s) : slider (s) {}

    bool isReadOnly() const override { return false; }

    double getCurrentValue() const override { return slider.getTravel(); }

    // The attachment routes the slider's text to the parameter's, so this is
    // what the host shows for the parameter.
    juce::String getCurrentValueAsString() const override { return slider.getTextFromValue (slider.getValue()); }

    void setValue (double newTravel) override { slider.setValueAsGesture (slider.valueAtTravel (newTravel)); }

    void setValueAsString (const juce::String& text) override { slider.setValueAsGesture (slider.getValueFromText (text)); }

    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, slider.getTravelStep() }; }

private:
    MySlider& slider;
};

MySliderAccessibilityHandler::MySliderAccessibilityHandler (MySlider& slider)
    : juce::AccessibilityHandler (slider,
                                  juce::AccessibilityRole::slider,
                                  juce::AccessibilityActions {},
                                  juce::AccessibilityHandler::Interfaces { std::make_unique<TravelValue> (slider) })
{
}
