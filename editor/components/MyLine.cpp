#include "editor/components/MyLine.h"

// Fills the component's whole bounds with one stored colour; setting that colour requests no
// repaint.
void MyLine::setLineColour (juce::Colour colour)
{
    lineColour = colour;
}

void MyLine::paint (juce::Graphics& g)
{
    juce::Path bar;
    bar.addRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight());
    g.setColour (lineColour);
    g.fillPath (bar);
}
