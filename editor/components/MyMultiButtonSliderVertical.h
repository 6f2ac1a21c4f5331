#pragma once

#include "editor/components/MyMultiButtonSlider.h"

// The selector as a vertical stack with the first position on top. The value
// runs 0 at the top to 1 at the bottom, the reverse of a normal vertical slider.
class MyMultiButtonSliderVertical : public MyMultiButtonSlider
{
public:
    MyMultiButtonSliderVertical();

    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    void paint (juce::Graphics& g) override;

protected:
    std::optional<double> valueForKey (const juce::KeyPress& key) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyMultiButtonSliderVertical)
};
