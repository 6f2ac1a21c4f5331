/*
 * Tests the dial by rendering it and reading the pixels back, and by calling its mouse handlers
 * directly. Painted dials are sampled by angle and distance from the centre, with 0 degrees
 * straight up and positive angles clockwise, and compared with the angle expected for the value.
 * The value text is compared pixel by pixel with the same text drawn by the test. The drag cases
 * play a press, two moves and a release while switching the process-wide Shift state, which is
 * cleared after each case.
 */
#include "EditorTestSupport.h"

#include "editor/ColourPaletteB.h"
#include "editor/components/MyDialTarvoB.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using editor_test::isClose;

const juce::Colour pointerColour { 0xffdcdcdc };
const juce::Colour trackColour { 0xff555555 };
const juce::Colour valueArcColour { 0xffe67300 };

constexpr float titleHeight = 11.0f;

float toRadians (float degrees) { return degrees * juce::MathConstants<float>::pi / 180.0f; }
float toDegrees (float radians) { return radians * 180.0f / juce::MathConstants<float>::pi; }

struct DialSetup
{
    const char* name;
    float min, max, skew; // skew 0: linear display range
    // Fraction of the 300 degree sweep at which the value arc starts: 0 is -150 degrees, 0.5 is
    // straight up.
    float arcOrigin;
    float radius;
    int height;
};

// The test parameters keep pointers to these setups, so they have to live as long as the whole
// run.
const DialSetup rate { "Rate", 0.1f, 10000.0f, 5.0f, 0.0f, 18.0f, 66 };
const DialSetup depth { "Depth", 0.0f, 100.0f, 0.0f, 0.0f, 18.0f, 66 };
const DialSetup volume { "Volume", -12.0f, 12.0f, 0.0f, 0.5f, 15.0f, 60 };

void configure (MyDialTarvoB& dial, const DialSetup& setup, double value)
{
    dial.setName (setup.name);
    dial.setPalette (ColourPaletteB());
    dial.setRadius (setup.radius);
    dial.arcOrigin = setup.arcOrigin;
    if (setup.skew > 0.0f)
        dial.setDisplayRange (setup.min, setup.max, setup.skew);
    else
        dial.setDisplayRange (setup.min, setup.max);
    // The range goes in before the value, so that a value such as -12 is set against its own
    // limits. The interval 0.0 asks for no stepping.
    dial.setRange (setup.min, setup.max, 0.0);
    dial.setValue (value, juce::dontSendNotification);
    dial.setBounds (0, 0, 50, setup.height);
}

// The dial paints on nothing: judge a pixel by its colour where it has
// substantial coverage, since anti-aliasing thins the stroke edges.
bool inkIs (juce::Colour pixel, juce::Colour expected)
{
    // Expected colours are opaque and isClose compares alpha, so alpha is raised to 255 once the
    // coverage test has passed. A pointer-coloured pixel with alpha 140 counts as ink; one with
    // alpha 100 does not, whatever its colour.
    return pixel.getAlpha() >= 128 && isClose (pixel.withAlpha ((juce::uint8) 255), expected);
}

struct Polar
{
    // Only a reference is held, so the image has to outlive this object.
    const juce::Image& image;
    float cx, cy;

    juce::Colour at (float degrees, float distance) const
    {
        // Image y grows downwards, hence the minus before the cosine. From centre (25, 33.5), 90
        // degrees at distance 13.5 is the point (38.5, 33.5), which lies in pixel (38, 33).
        const float a = toRadians (degrees);
        // The pixel that contains the point.
        return image.getPixelAt ((int) std::floor (cx + distance * std::sin (a)),
                                 (int) std::floor (cy - distance * std::cos (a)));
    }
};

// The pointer is the only thing drawn inside the arc: average the
// directions in which a circle at three quarters of the radius meets it.
float measurePointerDegrees (const Polar& polar, float radius)
{
    // Directions are summed as unit vectors because plain angles do not average across the wrap:
    // 179 and -179 would give 0 instead of 180.
    double sumSin = 0.0, sumCos = 0.0;
    int hits = 0;

    for (float d = -180.0f; d < 180.0f; d += 0.5f)
    {
        if (inkIs (polar.at (d, radius * 0.75f), pointerColour))
        {
            sumSin += std::sin (toRadians (d));
            sumCos += std::cos (toRadians (d));
            ++hits;
        }
    }

    // Without hits atan2 (0, 0) returns 0, which would look like a pointer aimed straight up, so
    // an empty result has to fail here.
    EXPECT_GT (hits, 0) << "no pointer found";
    return toDegrees ((float) std::atan2 (sumSin, sumCos));
}

struct PointerCase
{
    const DialSetup* setup;
    double value;
    float expectedDegrees;
};

class DialPointerAndArcs : public ::testing::TestWithParam<PointerCase>
{
};

TEST_P (DialPointerAndArcs, PointerAimsAtTheValueAndTheArcRunsFromTheOrigin)
{
    const auto& c = GetParam();
    MyDialTarvoB dial;
    configure (dial, *c.setup, c.value);

    const auto image = editor_test::render (dial);
    // The centre is half the 50 px width across, and below the title by 4.5 px plus the radius: 11
    // + 4.5 + 18 = 33.5 for rate, 30.5 for volume.
    const Polar polar { image, 25.0f, titleHeight + 4.5f + c.setup->radius };

    EXPECT_NEAR (measurePointerDegrees (polar, c.setup->radius), c.expectedDegrees, 2.5f); // pixel grid
    EXPECT_NEAR (toDegrees (dial.getPointerAngle()), c.expectedDegrees, 0.1f);

    // Along the stroke: value arc between origin and pointer, track elsewhere.
    const float origin = -150.0f + 300.0f * c.setup->arcOrigin;
    // The value can lie on either side of the origin. Volume starts at -150 + 300 * 0.5 = 0
    // degrees, so -12 gives an arc from -150 to 0, and 6 gives one from 0 to 75.
    const float arcLow = std::min (origin, c.expectedDegrees);
    const float arcHigh = std::max (origin, c.expectedDegrees);

    // Stops 5 degrees short of both ends of the sweep, so the ends of the stroke are not judged.
    for (float d = -145.0f; d <= 145.0f; d += 5.0f)
    {
        if (std::abs (d - c.expectedDegrees) < 12.0f)
            continue; // the pointer covers the stroke here

        const auto pixel = polar.at (d, c.setup->radius);

        // Directions within 3 degrees of either arc end are left unjudged, since two colours can
        // blend there. When value and origin coincide, as for rate at 0.1, the first branch is
        // never taken and only bare track is expected.
        if (d > arcLow + 3.0f && d < arcHigh - 3.0f)
            EXPECT_TRUE (inkIs (pixel, valueArcColour)) << "value arc expected at " << d << " deg, got " << pixel.toString();
        else if (d < arcLow - 3.0f || d > arcHigh + 3.0f)
            EXPECT_TRUE (inkIs (pixel, trackColour)) << "bare track expected at " << d << " deg, got " << pixel.toString();
    }
}

// Linear dials map the value's share of the range onto the sweep: volume 6 is 18 / 24 = 0.75, so
// -150 + 300 * 0.75 = 75. For rate the share is raised to the power 1 / 5 first: 10 gives about
// 0.2507, hence -74.8.
INSTANTIATE_TEST_SUITE_P (Dials,
                          DialPointerAndArcs,
                          ::testing::Values (PointerCase { &rate, 0.1, -150.0f },
                                             PointerCase { &rate, 10.0, -74.8f },
                                             PointerCase { &rate, 1000.0, 39.3f },
                                             PointerCase { &depth, 100.0, 150.0f },
                                             PointerCase { &volume, 0.0, 0.0f },
                                             PointerCase { &volume, -12.0, -150.0f },
                                             PointerCase { &volume, 6.0, 75.0f }));

TEST (MyDialTarvoB, ValueTextSitsBelowTheSweepWithItsUnit)
{
    MyDialTarvoB dial;
    configure (dial, volume, -3.2);
    dial.setValueSuffix (" dB");

    // Same text, same font, same row: the dial's value row must match it.
    juce::Image expected (juce::Image::ARGB, 50, 60, true);
    {
        juce::Graphics g (expected);
        g.setFont (dial.getFont());
        g.setColour (juce::Colour (0xffafafaf));
        g.drawText ("-3.20 dB", juce::Rectangle<float> (0.0f, 49.0f, 50.0f, 11.0f), juce::Justification::centred, true);
    }

    // The volume dial is 60 px high, so rows 49 to 59 are its bottom 11. Both images start
    // transparent, which allows an exact comparison, blended edges included.
    const auto image = editor_test::render (dial);
    int inkPixels = 0;
    for (int y = 49; y < 60; ++y)
        for (int x = 0; x < 50; ++x)
        {
            ASSERT_EQ (image.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;
            inkPixels += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }

    // Two empty rows would also match, so some text has to be there.
    EXPECT_GT (inkPixels, 20);
}

// Drags on a 0..1 dial starting from the middle; Shift is sampled only at
// mouse-down.
struct DragCase
{
    const char* what;
    bool shiftAtMouseDown;
    bool shiftDuringDrag;
    // Negative values drag downwards.
    float pixelsUp;
    double expectedValue;
};

class DialDrag : public ::testing::TestWithParam<DragCase>
{
protected:
    // Runs even after a failed check, so Shift cannot leak into the next test.
    void TearDown() override { editor_test::setShiftHeld (false); }
};

TEST_P (DialDrag, MovesByTheSensitivityChosenAtMouseDown)
{
    const auto& c = GetParam();
    MyDialTarvoB dial;
    dial.setBounds (0, 0, 50, 66);
    dial.setValue (0.5);

    const juce::Point<float> down { 25.0f, 33.0f };
    const auto up = down.translated (0.0f, -c.pixelsUp);

    // The events themselves carry only the left button, so Shift can reach the dial only through
    // the process-wide modifiers.
    editor_test::setShiftHeld (c.shiftAtMouseDown);
    dial.mouseDown (editor_test::mouseEvent (dial, down, down));
    editor_test::setShiftHeld (c.shiftDuringDrag);
    // Both moves are measured from the same mouse-down point, so the halfway stop must not affect
    // the result. Adding each full offset to the last value would turn the 0.55 of the Shift cases
    // into 0.575.
    dial.mouseDrag (editor_test::mouseEvent (dial, down.translated (0.0f, -c.pixelsUp * 0.5f), down));
    dial.mouseDrag (editor_test::mouseEvent (dial, up, down));
    dial.mouseUp (editor_test::mouseEvent (dial, up, down));

    EXPECT_NEAR (dial.getValue(), c.expectedValue, 1.0e-6) << c.what;
}

// A plain drag covers the range in 90 px: 45 px add 0.5, 80 px would add 0.89 and are held at 1.0,
// and 9 px down take off 0.1. With Shift at mouse-down the same 45 px add 0.05, a twentieth of the
// range and a tenth of the plain movement.
INSTANTIATE_TEST_SUITE_P (Gestures,
                          DialDrag,
                          ::testing::Values (DragCase { "plain drag of 45 px reaches the top", false, false, 45.0f, 1.0 },
                                             DragCase { "plain drag stops at the top", false, false, 80.0f, 1.0 },
                                             DragCase { "Shift at mouse-down moves a twentieth", true, true, 45.0f, 0.55 },
                                             DragCase { "releasing Shift mid-drag stays fine", true, false, 45.0f, 0.55 },
                                             DragCase { "pressing Shift mid-drag stays coarse", false, true, 45.0f, 1.0 },
                                             DragCase { "dragging down lowers", false, false, -9.0f, 0.4 }));
} // namespace
