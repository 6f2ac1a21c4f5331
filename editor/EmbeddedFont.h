#pragma once

#include <juce_graphics/juce_graphics.h>

// A font on a fresh typeface built from the TrueType file compiled into the
// plug-in, so the editor looks the same whether or not the font is installed.
// Every call builds a new typeface; the fonts made from it keep it alive.
juce::Font makeEmbeddedFont();
