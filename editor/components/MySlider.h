#pragma once

#include "editor/ColourPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Base of the editor's value controls: a text-box-less slider that covers its
// range with 90 px of drag (900 px when Shift is held as the gesture starts)
// and carries what the subclasses draw with: colours, font, unit suffix and
// the mapping of values onto a dial's sweep.
class MySlider : public juce::Slider
{
public:
    MySlider();

    void setPalette (const ColourPalette& newPalette);
    void setValueSuffix (juce::String suffix);
    void setDisplayRange (float min, float max);
    void setDisplayRange (float min, float max, float skew);
    void setFont (juce::Font newFont);

    const juce::Font& getFont() const noexcept { return font; }

    // Where on the sweep a dial's value arc starts (0 = start, 0.5 = middle).
    float arcOrigin = 0.0f;

protected:
    void startedDragging() override;

    float displayMin = 0.0f;
    float displayMax = 1.0f;
    float displaySkew = 1.0f;
    bool displaySkewed = false;

    ColourPalette palette;
    juce::Font font { "Arial", 12.0f, juce::Font::plain };
    juce::String valueSuffix;

    juce::Colour pointerColour { 0xffb4b4b4 };
    juce::Colour trackColour { 0xff464646 };
    juce::Colour valueArcColour { 0xff00e600 };
    juce::Colour titleColour { 0xffb4b4b4 };
    juce::Colour valueTextColour { 0xff969696 };
    juce::Colour selectedFillColour { 0xff646464 };
    juce::Colour fillColour { 0xff646464 };
    juce::Colour selectedInkColour { 0xff646464 };
    juce::Colour inkColour { 0xff646464 };

    int dragSensitivity = 90;
    int fineDragSensitivity = 900;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySlider)
};
