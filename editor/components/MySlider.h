#pragma once

#include "editor/ColourPalette.h"
#include "editor/components/KeyboardFocusCued.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// Base of the editor's value controls: a text-box-less slider that covers its
// range with 90 px of drag (900 px when Shift is held as the gesture starts)
// and carries what the subclasses draw with: colours, font, unit suffix and
// the mapping of values onto a dial's sweep.
//
// Keyboard and screen readers work on the parameter's own 0..1 travel (the
// value hosts call normalised), so a step is the same share of the dial
// whatever the unit or skew. Every change they make is one gesture, as a
// drag is: the attachment tells the host begin, value, end.
class MySlider : public KeyboardFocusCued<juce::Slider>
{
public:
    // Shares of the travel a key moves a dial by.
    static constexpr double travelStep = 0.01;      // arrows
    static constexpr double fineTravelStep = 0.001; // arrows with Shift
    static constexpr double largeTravelStep = 0.1;  // Page Up, Page Down

    // What the keys do, in the words of a control's help text, with the
    // steps above as percentages of the travel.
    static juce::String describeTravelKeys();

    MySlider();

    void setPalette (const ColourPalette& newPalette);
    void setFont (juce::Font newFont);

    // A control attached to a parameter takes its range and skew from the
    // parameter through the attachment. One that stands alone (in a test, a
    // preview) gets a range here: linear, or with the pointer at
    // ((value - min) / (max - min)) ^ (1 / skew) of the travel.
    void setDisplayRange (float min, float max);
    void setDisplayRange (float min, float max, float skew);

    // The value text a dial shows under its sweep: its parameter's own text
    // for the value (number and unit) once given one, else the number with
    // the suffix.
    void setValueText (std::function<juce::String (float value)> valueToText);
    void setValueSuffix (juce::String suffix);

    // What the control shows for a value, and for its own: a dial's value
    // text; a screen reader reads the same.
    virtual juce::String textForValue (double value) const;
    juce::String getValueText() const { return textForValue (getValue()); }

    const juce::Font& getFont() const noexcept { return font; }

    // Where the value sits on its range's 0..1 travel, and the value at a
    // point of that travel (a stepped range's travel moves in whole steps).
    // The framework's own range conversion, never a subclass's drawing one.
    double getTravel();
    double valueAtTravel (double travel);

    // The smallest move on the travel: one step of a stepped range, else
    // travelStep; and the page keys' move, which a stepped range makes in
    // single steps too.
    double getTravelStep() const;
    double getLargeTravelStep() const;

    // The value a share of the travel away, held at the ends. Where that
    // would leave the shown text as it is (the bottom of a skewed range), the
    // move grows by whole shares to the first one that changes it.
    double valueMovedBy (double share);

    // Moves to the value as one gesture; a value equal to the current one
    // starts none, so the host sees no empty gesture.
    void setValueAsGesture (double newValue);

    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Where on the sweep a dial's value arc starts (0 = start, 0.5 = middle).
    float arcOrigin = 0.0f;

protected:
    void startedDragging() override;

    // The value a key moves the control to, or nothing for a key the control
    // leaves to others. The base moves along the travel as a dial does.
    virtual std::optional<double> valueForKey (const juce::KeyPress& key);

    // Ctrl, Alt and Command combinations belong to the host.
    static bool isHostShortcut (const juce::KeyPress& key);

    ColourPalette palette;
    juce::Font font { "Arial", 12.0f, juce::Font::plain };
    std::function<juce::String (float)> valueText;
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
