/*
 * Compares the two colour palettes and checks that a slider takes over the whole palette it is
 * given. The spot table pins ARGB values in both sets, while a scan over every index pins which
 * entries differ, so a change to an unlisted entry in one set alone still shows up. The last test
 * reads the slider's inherited members through a small subclass.
 */
#include "editor/ColourPalette.h"
#include "editor/ColourPaletteB.h"
#include "editor/components/MySlider.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Spot values that components paint with, plus the derived entries.
struct Entry
{
    int index;
    juce::uint32 defaultArgb;
    juce::uint32 bArgb;
};

// clang-format off
const Entry spotEntries[] = {
    { 0, 0xff2d2d2d, 0xff2d2d2d },  { 1, 0xff1e1e1e, 0xff1e1e1e },  { 4, 0xffd2d2d2, 0xffd2d2d2 },
    { 5, 0xffc8c8c8, 0xffc8c8c8 },  { 8, 0xffe60000, 0xffe67300 },  { 13, 0xffe67300, 0xffe67300 },
    { 14, 0xff555555, 0xff555555 }, { 15, 0xff646464, 0xff646464 }, { 17, 0xff1e1e1e, 0xff1e1e1e },
    { 18, 0xffdcdcdc, 0xffdcdcdc }, { 32, 0xffa0a0a0, 0xff323232 }, { 35, 0xff1e1e1e, 0xffafafaf },
    { 37, 0xffdcdcdc, 0xffdcdcdc }, { 38, 0xff555555, 0xff555555 }, { 39, 0xffe60000, 0xffe67300 },
    { 40, 0x7fe60000, 0x7fe67300 }, { 41, 0xffcdcdcd, 0xffcdcdcd }, { 42, 0xffafafaf, 0xffafafaf },
    { 43, 0x7fdcdcdc, 0xff555555 }, { 44, 0x7f555555, 0xff3c3c3c }, { 46, 0x7fe60000, 0xff555555 },
    { 48, 0x7fafafaf, 0xff555555 }, { 51, 0xffc8c8c8, 0xffcdcdcd }, { 52, 0xff646464, 0xff555555 },
};
// clang-format on

TEST (ColourPalette, BothSetsHoldTheirValues)
{
    const ColourPalette defaults;
    const ColourPaletteB b;

    for (const auto& e : spotEntries)
    {
        // The full ARGB value is compared, alpha included: entry 43 goes from 0x7fdcdcdc to the
        // opaque 0xff555555.
        EXPECT_EQ (defaults[e.index].getARGB(), e.defaultArgb) << "default entry " << e.index;
        EXPECT_EQ (b[e.index].getARGB(), e.bArgb) << "B entry " << e.index;
    }
}

TEST (ColourPalette, BSetDiffersInExactlyTheTwentyOneMarkedEntries)
{
    const ColourPalette defaults;
    const ColourPaletteB b;
    const std::set<int> expected { 6, 8, 23, 24, 25, 28, 32, 34, 35, 39, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52 };

    std::set<int> differing;
    for (int i = 0; i < ColourPalette::numEntries; ++i)
        if (defaults[i] != b[i])
            differing.insert (i);

    // Comparing whole sets catches an entry that differs unexpectedly as well as one that stopped
    // differing, and a failure prints both.
    EXPECT_EQ (differing, expected);
}

// Exposes what setPalette stored, which the drawing code reads.
class PaletteProbe : public MySlider
{
public:
    const ColourPalette& storedPalette() const { return palette; }
    juce::Colour storedValueArc() const { return valueArcColour; }
    juce::Colour storedSelectedFill() const { return selectedFillColour; }
};

TEST (ColourPalette, HandingItToAControlReplacesTheWholeCopy)
{
    PaletteProbe control;
    // A green found before any palette arrives, so the orange checked below can't be a leftover.
    EXPECT_EQ (control.storedValueArc().getARGB(), 0xff00e600u) << "initial colours until a palette arrives";

    const ColourPaletteB b;
    control.setPalette (b);

    for (int i = 0; i < ColourPalette::numEntries; ++i)
        EXPECT_EQ (control.storedPalette()[i], b[i]) << "entry " << i;

    // These two colours are members apart from the palette copy, so setPalette has to refresh them
    // as well.
    EXPECT_EQ (control.storedValueArc().getARGB(), 0xffe67300u);
    EXPECT_EQ (control.storedSelectedFill().getARGB(), 0xffe67300u);
}
} // namespace
