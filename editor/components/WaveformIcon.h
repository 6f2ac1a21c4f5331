#pragma once

#include <juce_graphics/juce_graphics.h>

// Symbols a selector cell can show instead of its label.
enum IconType
{
    noIcon = 0,
    sineIcon = 1,
    triangleIcon = 2,
    squareIcon = 3,
    rampDownIcon = 4,
    rampUpIcon = 5
};

// Adds one period of the waveform as an open outline inside the box, with a
// margin of a tenth (width) and a fifth (height) plus one pixel; any other
// icon type adds nothing.
void addWaveformIcon (juce::Path& path, float x, float y, float w, float h, int iconType);
