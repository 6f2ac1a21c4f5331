#include "editor/components/LogoTarvo.h"

#include <cmath>

// Everything is measured in b = height / 1.3: bowls are b across with their
// centre line at 0.8 b, strokes and stems 0.2 b, the x-height starts at 0.3 b
// and every letter stands on the bottom edge (1.3 b).
namespace
{
constexpr float heightInUnits = 1.3f;
constexpr float stroke = 0.2f;
constexpr float centreLine = 0.8f;
constexpr float xHeightTop = 0.3f;

constexpr float widthT = 0.6f;
constexpr float widthA = 1.0f;
constexpr float widthR = 0.85f;
constexpr float widthV = 1.0f;
constexpr float widthO = 1.0f;
constexpr float gap = 0.1f;
constexpr float lastGap = 0.05f; // the round final letter sits a little closer

void fill (juce::Graphics& g, juce::Colour colour, const juce::Path& path)
{
    g.setColour (colour);
    g.fillPath (path);
}

void strokeRing (juce::Graphics& g, juce::Colour colour, float cx, float cy, float r,
                 float fromAngle, float toAngle, float b)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, r, r, 0.0f, fromAngle, toAngle, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (stroke * b, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Bowl with stem: a full disc with a bar down its right edge, then the counter.
void drawBowlWithLowerStem (juce::Graphics& g, float x0, float b, juce::Colour mark, juce::Colour cutout)
{
    juce::Path marks;
    marks.addEllipse (x0, xHeightTop * b, b, b);
    marks.addRectangle (x0 + 0.8f * b, centreLine * b, stroke * b, 0.5f * b);
    fill (g, mark, marks);

    juce::Path counter;
    counter.addEllipse (x0 + 0.2f * b, 0.5f * b, 0.6f * b, 0.6f * b);
    fill (g, cutout, counter);
}

// Closed ring: a disc with its counter cut out.
void drawRing (juce::Graphics& g, float x0, float b, juce::Colour mark, juce::Colour cutout)
{
    juce::Path disc;
    disc.addEllipse (x0, xHeightTop * b, b, b);
    fill (g, mark, disc);

    juce::Path counter;
    counter.addEllipse (x0 + 0.2f * b, 0.5f * b, 0.6f * b, 0.6f * b);
    fill (g, cutout, counter);
}

// t: a full-height stem with a crossbar at the x-height.
void drawT (juce::Graphics& g, float x0, float b, juce::Colour mark)
{
    juce::Path marks;
    marks.addRectangle (x0 + 0.2f * b, 0.0f, stroke * b, heightInUnits * b);
    marks.addRectangle (x0, xHeightTop * b, widthT * b, stroke * b);
    fill (g, mark, marks);
}

// r: an x-height stem and the upper-left quarter of a ring as its shoulder,
// sharing the stem's left edge.
void drawR (juce::Graphics& g, float x0, float b, juce::Colour mark)
{
    juce::Path stem;
    stem.addRectangle (x0, centreLine * b, stroke * b, 0.5f * b);
    fill (g, mark, stem);

    const float pi = juce::MathConstants<float>::pi;
    strokeRing (g, mark, x0 + 0.5f * b, centreLine * b, 0.4f * b, 1.5f * pi, 2.25f * pi, b);
}

// v: two arms 0.2 b thick meeting in a point on the baseline, drawn as one
// notched triangle so that nothing is painted between the arms.
void drawV (juce::Graphics& g, float x0, float b, juce::Colour mark)
{
    const float top = xHeightTop * b;
    const float bottom = heightInUnits * b;
    const float width = widthV * b;

    // Arms run 0.5 b across for 1 b down; a perpendicular thickness of 0.2 b
    // needs a horizontal inset of 0.2 b * sqrt (1.25).
    const float inset = stroke * b * std::sqrt (1.25f);
    const float notchDepth = width - 2.0f * inset; // same slope as the outer edges

    juce::Path v;
    v.startNewSubPath (x0, top);
    v.lineTo (x0 + inset, top);
    v.lineTo (x0 + 0.5f * width, top + notchDepth);
    v.lineTo (x0 + width - inset, top);
    v.lineTo (x0 + width, top);
    v.lineTo (x0 + 0.5f * width, bottom);
    v.closeSubPath();
    fill (g, mark, v);
}
} // namespace

float LogoTarvo::wordWidthForHeight (float height)
{
    const float b = height / heightInUnits;
    return (widthT + widthA + widthR + widthV + widthO + 3.0f * gap + lastGap) * b;
}

void LogoTarvo::paint (juce::Graphics& g)
{
    const float b = (float) getHeight() / heightInUnits;
    float x = 0.0f;

    drawT (g, x, b, markColour);
    x += (widthT + gap) * b;

    drawBowlWithLowerStem (g, x, b, markColour, cutoutColour);
    x += (widthA + gap) * b;

    drawR (g, x, b, markColour);
    x += (widthR + gap) * b;

    drawV (g, x, b, markColour);
    x += (widthV + lastGap) * b;

    drawRing (g, x, b, markColour, cutoutColour);
}
