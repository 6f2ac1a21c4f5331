#include "editor/components/MySliderAccessibilityHandler.h"

#include "editor/components/MySlider.h"

#include <cmath>

// The travel rather than the value in its unit: a screen reader's increment
// then moves a skewed dial such as Rate by the same share as the arrow keys,
// where a step in hertz would be far too coarse at the bottom of the range.
class MySliderAccessibilityHandler::TravelValue : public juce::AccessibilityValueInterface
{
public:
    explicit TravelValue (MySlider& s) : slider (s) {}

    bool isReadOnly() const override { return false; }

    double getCurrentValue() const override { return slider.getTravel(); }

    // Exactly what the control shows. The host's text for the parameter goes
    // through the normalised value and back, which rounds some values the
    // other way (0.15 Hz shown, 0.14 Hz in the host).
    juce::String getCurrentValueAsString() const override { return slider.getValueText(); }

    // A client's increment or decrement (the travel plus or minus one of the
    // steps below) moves as the keys do, to the next value shown; any other
    // value is taken as it comes.
    void setValue (double newTravel) override
    {
        const auto move = newTravel - slider.getTravel();

        for (const auto step : { slider.getTravelStep(), slider.getLargeTravelStep() })
            if (std::abs (std::abs (move) - step) < 1.0e-9)
                return slider.setValueAsGesture (slider.valueMovedBy (move));

        slider.setValueAsGesture (slider.valueAtTravel (newTravel));
    }

    void setValueAsString (const juce::String& text) override { slider.setValueAsGesture (slider.getValueFromText (text)); }

    AccessibleValueRange getRange() const override
    {
        return AccessibleValueRange ({ 0.0, 1.0 }, slider.getTravelStep()).withLargeInterval (slider.getLargeTravelStep());
    }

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
