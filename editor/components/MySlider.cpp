#include "editor/components/MySlider.h"

MySlider::MySlider()
{
    setRange (0.0, 1.0, 0.0);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    setMouseDragSensitivity (dragSensitivity);
}

void MySlider::setPalette (const ColourPalette& newPalette)
{
    palette = newPalette;

    selectedFillColour = palette[13];
    fillColour = palette[14];
    selectedInkColour = palette[17];
    inkColour = palette[18];
    pointerColour = palette[37];
    trackColour = palette[38];
    valueArcColour = palette[39];
    titleColour = palette[41];
    valueTextColour = palette[42];
}

void MySlider::setValueSuffix (juce::String suffix)
{
    valueSuffix = std::move (suffix);
}

void MySlider::setDisplayRange (float min, float max)
{
    displayMin = min;
    displayMax = max;
}

void MySlider::setDisplayRange (float min, float max, float skew)
{
    displayMin = min;
    displayMax = max;
    displaySkew = skew;
    displaySkewed = true;
}

void MySlider::setFont (juce::Font newFont)
{
    font = std::move (newFont);
}

// Shift is sampled once per gesture: pressing or releasing it mid-drag would
// otherwise make the value jump, because the drag is measured from mouse-down.
void MySlider::startedDragging()
{
    const bool fine = juce::ModifierKeys::currentModifiers.isShiftDown();
    setMouseDragSensitivity (fine ? fineDragSensitivity : dragSensitivity);
}
