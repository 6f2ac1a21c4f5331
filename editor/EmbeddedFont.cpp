/*
 * Turns the compiled-in font bytes into a font whose size is left for the caller to set.
 */
#include "editor/EmbeddedFont.h"

#include <VeltranoFontData.h>

juce::Font makeEmbeddedFont()
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (VeltranoFontData::Frutiger_ttf,
                                                             (size_t) VeltranoFontData::Frutiger_ttfSize);
    return juce::Font (typeface);
}
