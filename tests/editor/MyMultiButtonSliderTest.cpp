/*
 * Checks how the multi-button selector maps values to cells and how it paints them. The first test
 * asks sliders that have only labels for their cell positions. The others share a fixture, and
 * those about painting render its selector and probe single pixels. Positions count from 1 while
 * the value runs from 0 to 1, and the probe coordinates depend on the fixture's bounds.
 */
#include "EditorTestSupport.h"

#include "editor/ColourPaletteB.h"
#include "editor/components/MyMultiButtonSliderVertical.h"

#include <gtest/gtest.h>

namespace
{
using editor_test::isClose;

TEST (MyMultiButtonSlider, PositionFollowsTheLabelCount)
{
    MyMultiButtonSlider twoCells;
    twoCells.addLabel ("Sine");
    twoCells.addLabel ("Square");
    EXPECT_EQ (twoCells.positionForValue (0.0f), 1);
    // A value on the border belongs to the earlier cell: 0.5 still gives 1, 0.51 gives 2.
    EXPECT_EQ (twoCells.positionForValue (0.5f), 1);
    EXPECT_EQ (twoCells.positionForValue (0.51f), 2);
    EXPECT_EQ (twoCells.positionForValue (1.0f), 2);

    MyMultiButtonSlider threeCells;
    for (auto* l : { "a", "b", "c" })
        threeCells.addLabel (l);
    // Borders lie at thirds: 0.66 x 3 = 1.98 is still in the second cell, 0.67 x 3 = 2.01 is in
    // the third.
    EXPECT_EQ (threeCells.positionForValue (0.33f), 1);
    EXPECT_EQ (threeCells.positionForValue (0.66f), 2);
    EXPECT_EQ (threeCells.positionForValue (0.67f), 3);
}

// The editor's selector: 40 x 37, two cells of 18 px with a 1 px gap.
struct SelectorFixture : public ::testing::Test
{
    SelectorFixture()
    {
        selector.setPalette (ColourPaletteB());
        selector.addLabel ("Sine");
        selector.addLabel ("Square");
        selector.setIcon (1, sineIcon);
        selector.setIcon (2, squareIcon);
        selector.setBounds (0, 0, 40, 37);
    }

    MyMultiButtonSliderVertical selector;
};

const juce::Colour orange { 0xffe67300 };
const juce::Colour grey { 0xff555555 };
const juce::Colour darkInk { 0xff1e1e1e };
const juce::Colour lightInk { 0xffdcdcdc };

// Counts pixels near the ink in the 18 rows from cellTop: 0 covers rows 0 to 17, 19 covers rows 19
// to 36, and gap row 18 is in neither.
int countInk (const juce::Image& image, int cellTop, juce::Colour ink)
{
    int count = 0;
    for (int y = cellTop; y < cellTop + 18; ++y)
        for (int x = 0; x < 40; ++x)
            count += isClose (image.getPixelAt (x, y), ink, 30) ? 1 : 0;
    return count;
}

TEST_F (SelectorFixture, HighlightsTheCellOfTheValueWithItsIcon)
{
    struct Case
    {
        double value;
        juce::Colour top, bottom, topInk, bottomInk;
    };

    for (const auto& c : { Case { 0.0, orange, grey, darkInk, lightInk }, Case { 1.0, grey, orange, lightInk, darkInk } })
    {
        selector.setValue (c.value, juce::dontSendNotification);
        const auto image = editor_test::render (selector);

        EXPECT_TRUE (isClose (image.getPixelAt (20, 2), c.top)) << "value " << c.value;
        EXPECT_TRUE (isClose (image.getPixelAt (20, 21), c.bottom)) << "value " << c.value;

        // Each icon is drawn in the ink that belongs to its cell's state.
        EXPECT_GT (countInk (image, 0, c.topInk), 10) << "sine icon, value " << c.value;
        EXPECT_GT (countInk (image, 19, c.bottomInk), 10) << "square icon, value " << c.value;
        // Both cases use the same selector, so an icon that kept its ink after the value changed
        // fails here.
        EXPECT_EQ (countInk (image, 0, c.bottomInk), 0) << "value " << c.value;
    }
}

TEST_F (SelectorFixture, CellsAreSeparatedByAGapAndRoundedOnlyOutside)
{
    // No value is set: the probes read only alpha, whichever cell is highlighted.
    const auto image = editor_test::render (selector);

    EXPECT_EQ (image.getPixelAt (20, 18).getAlpha(), 0) << "one-pixel gap between the cells";
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << "outer corner rounded";
    EXPECT_LT (image.getPixelAt (39, 36).getAlpha(), 128) << "outer corner rounded";
    EXPECT_GT (image.getPixelAt (0, 17).getAlpha(), 240) << "inner corner square";
    EXPECT_GT (image.getPixelAt (39, 19).getAlpha(), 240) << "inner corner square";
}

TEST_F (SelectorFixture, ACellWithoutIconShowsItsLabel)
{
    selector.setIcon (1, noIcon);
    selector.setFont (juce::Font (16.0f));
    // Selecting the lower cell leaves the upper one, now without an icon, unselected.
    selector.setValue (1.0, juce::dontSendNotification);
    const auto withLabel = editor_test::render (selector);

    EXPECT_GT (countInk (withLabel, 0, lightInk), 15) << "label text drawn in the unselected ink";
}

TEST_F (SelectorFixture, ValueRunsFromTopToBottom)
{
    // JUCE measures a vertical slider's proportion from the bottom, so value 0 at the top is
    // proportion 1.
    EXPECT_DOUBLE_EQ (selector.valueToProportionOfLength (0.0), 1.0);
    EXPECT_DOUBLE_EQ (selector.proportionOfLengthToValue (0.25), 0.75);
}
} // namespace
