#include "editor/components/MyMultiButtonSliderVertical.h"

MyMultiButtonSliderVertical::MyMultiButtonSliderVertical()
{
    setSliderStyle (juce::Slider::LinearVertical);
}

// Both conversions assume the 0..1 range of a switch parameter.
double MyMultiButtonSliderVertical::proportionOfLengthToValue (double proportion)
{
    return 1.0 - proportion;
}

double MyMultiButtonSliderVertical::valueToProportionOfLength (double value)
{
    return 1.0 - value;
}

// The arrows move along the stack as it reads: Up and Left to the cell above,
// Down and Right to the one below. Home, End and Delete act as on a dial; the
// page keys, which would only snap back to the same cell, are left to others.
std::optional<double> MyMultiButtonSliderVertical::valueForKey (const juce::KeyPress& key)
{
    if (isHostShortcut (key))
        return std::nullopt;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        return valueMovedBy (-getTravelStep());
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        return valueMovedBy (getTravelStep());
    if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
        return std::nullopt;

    return MyMultiButtonSlider::valueForKey (key);
}

void MyMultiButtonSliderVertical::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();

    currentPosition = positionForValue ((float) getValue());

    if (positionCount == 0)
        positionCount = 1;

    const int n = positionCount;
    const auto cell = (float) ((height - n + 1) / n); // one-pixel gaps between cells
    const auto w = (float) width;

    g.setFont (font);

    for (int i = 1; i <= n; ++i)
    {
        const float y = (float) (i - 1) * (cell + 1.0f);
        const bool selected = (i == currentPosition);

        // Only the outer corners of the stack are rounded.
        juce::Path shape;
        if (i == 1 || i == n)
        {
            shape.addRoundedRectangle (0.0f, y, w, cell, cornerSize, cornerSize, true, true, true, true);

            if (i == 1)
                shape.addRectangle (0.0f, y + cell / 2.0f, w, cell / 2.0f);
            else
                shape.addRectangle (0.0f, y, w, cell / 2.0f);
        }
        else
        {
            shape.addRectangle (0.0f, y, w, cell);
        }

        g.setColour (selected ? selectedFillColour : fillColour);
        g.fillPath (shape);

        g.setColour (selected ? selectedInkColour : inkColour);

        const int icon = i <= maxPositions ? iconTypes[i - 1] : noIcon;

        if (icon == noIcon)
        {
            g.drawText (labels[i - 1],
                        juce::Rectangle<int> (0, (int) (y + labelOffset), width, (int) cell).toFloat(),
                        juce::Justification::centred, true);
        }
        else
        {
            juce::Path iconPath;
            addWaveformIcon (iconPath, 0.0f, y, w, cell, icon);
            g.strokePath (iconPath, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
}
