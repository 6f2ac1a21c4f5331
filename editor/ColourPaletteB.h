#pragma once

#include "editor/ColourPalette.h"

// The palette the editor actually uses: orange accent instead of red and
// opaque secondary shades. Same layout as ColourPalette, no members of its own.
class ColourPaletteB : public ColourPalette
{
public:
    ColourPaletteB();
};
