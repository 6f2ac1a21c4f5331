#pragma once

#include <juce_graphics/juce_graphics.h>

// Symbols a selector cell can show instead of its label: the shapes the
// editor's selector and the application icon draw.
enum IconType
{
    noIcon = 0,
    sineIcon,
    squareIcon
};

// Adds one period of the waveform as an open outline inside the box, with a
// margin of a tenth (width) and a fifth (height) plus one pixel; any other
// icon type adds nothing.
void addWaveformIcon (juce::Path& path, float x, float y, float w, float h, int iconType);
