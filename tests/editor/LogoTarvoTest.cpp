/*
 * Checks the logo by painting it into an image in memory and examining the pixels. One test counts
 * pixels near the mark and cut-out colours to see that the word fits its header box; the other
 * compares three sizes to show that only the height sets the scale. The backdrop is filled in
 * first, so any pixel the logo leaves alone keeps a known colour.
 */
#include "EditorTestSupport.h"

#include "editor/components/LogoTarvo.h"

#include <gtest/gtest.h>

namespace
{
using editor_test::isClose;

// Paints the logo over a backdrop the logo does not know about.
juce::Image paintOverBackdrop (LogoTarvo& logo, int width, int height, juce::Colour backdrop)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    logo.setBounds (0, 0, width, height);
    // Painting straight into the filled image, instead of taking a snapshot, lets the backdrop
    // show wherever the logo draws nothing.
    logo.paintEntireComponent (g, false);
    return image;
}

struct Coverage
{
    // The rightmost column stays -1 when nothing matches, which would pass an upper limit, so the
    // mark count has to be checked as well.
    int marks = 0, cutouts = 0, rightmostMark = -1;
};

Coverage measure (const juce::Image& image, juce::Colour mark, juce::Colour cutout)
{
    Coverage c;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // The wide tolerance also takes in lightly blended edge pixels: for a mark channel of
            // 200 it accepts 160 to 240.
            if (isClose (pixel, mark, 40))
            {
                ++c.marks;
                c.rightmostMark = std::max (c.rightmostMark, x);
            }
            c.cutouts += isClose (pixel, cutout, 40) ? 1 : 0;
        }
    return c;
}

TEST (LogoTarvo, WordFitsTheHeaderBoxAndShowsItsCutouts)
{
    LogoTarvo logo;
    logo.markColour = juce::Colour (0xffc8c8c8);
    logo.cutoutColour = juce::Colour (0xffff0000); // unlike the backdrop, to see the counters

    const auto image = paintOverBackdrop (logo, 60, 9, juce::Colours::blue);
    const auto c = measure (image, logo.markColour, logo.cutoutColour);

    EXPECT_GT (c.marks, 40);
    EXPECT_GT (c.cutouts, 0) << "counters take the cut-out colour";
    // Columns count from 0, so the last one inside a 37 px box is 36.
    EXPECT_LT (c.rightmostMark, 37) << "the word fits the 37 px the header gives it";
    EXPECT_LE (LogoTarvo::wordWidthForHeight (9.0f), 37.0f);
    // Column 50 lies to the right of the word, and tolerance 0 demands the exact backdrop colour.
    EXPECT_TRUE (isClose (image.getPixelAt (50, 4), juce::Colours::blue, 0)) << "no background of its own";
}

// Total ink, counting partly covered edge pixels by how dark they are.
double inkOnWhite (const juce::Image& image)
{
    // White adds 0 and a pixel with red 0x14 adds 1. A red of 137 adds 118 / 235, about a half, so
    // blended edges count in proportion. This holds only over a white backdrop.
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += (255.0 - image.getPixelAt (x, y).getRed()) / (255.0 - 0x14);
    return sum;
}

TEST (LogoTarvo, ScalesWithHeightOnly)
{
    LogoTarvo logo;
    const auto small = paintOverBackdrop (logo, 80, 9, juce::Colours::white);
    const auto wide = paintOverBackdrop (logo, 160, 9, juce::Colours::white);
    const auto tall = paintOverBackdrop (logo, 80, 18, juce::Colours::white);

    // Only the 80 columns both images share can be compared.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ (small.getPixelAt (x, y), wide.getPixelAt (x, y)) << "width changed the drawing at " << x << "," << y;

    const auto smallCoverage = measure (small, logo.markColour, logo.cutoutColour);
    const auto tallCoverage = measure (tall, logo.markColour, logo.cutoutColour);
    // Doubling the height from 9 to 18 doubles the word's width, give or take two pixels of edge
    // rounding, and multiplies the ink by 2 * 2 = 4.
    EXPECT_NEAR ((double) tallCoverage.rightmostMark, 2.0 * smallCoverage.rightmostMark, 2.0);
    EXPECT_NEAR (inkOnWhite (tall) / inkOnWhite (small), 4.0, 0.3) << "area grows with the square of the height";
}
} // namespace
