/*
 * Moves a slider's value along a 0..1 travel and reports key moves as complete gestures. A key
 * goes from keyPressed to valueForKey, which mostly asks valueMovedBy for a target, and on to
 * setValueAsGesture. Conversions between value and travel name juce::Slider's versions explicitly,
 * so a subclass that flips them for drawing does not turn the keys around.
 */
#include "editor/components/MySlider.h"

#include "editor/components/MySliderAccessibilityHandler.h"
#include "processor/ParameterText.h"

#include <cmath>

namespace
{
// A share of the travel as the help text reads it: "1", "0.1", "10".
juce::String asPercent (double share)
{
    // Three decimals first, then the padding goes: 0.001 gives "0.100" and then "0.1", while 0.1
    // gives "10.000", "10." and "10", the point shielding the zero before it.
    return juce::String (share * 100.0, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace

juce::String MySlider::describeTravelKeys()
{
    return "Arrows move by " + asPercent (travelStep) + " %, with Shift by " + asPercent (fineTravelStep)
           + " %, Page Up and Page Down by " + asPercent (largeTravelStep)
           + " %, each at least to the next value shown; Home and End go to the ends, Delete to the default";
}

MySlider::MySlider()
{
    setRange (0.0, 1.0, 0.0);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    setMouseDragSensitivity (dragSensitivity);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void MySlider::setPalette (const ColourPalette& newPalette)
{
    palette = newPalette;

    selectedFillColour = palette[13];
    fillColour = palette[14];
    selectedInkColour = palette[17];
    inkColour = palette[18];
    pointerColour = palette[37];
    trackColour = palette[38];
    valueArcColour = palette[39];
    titleColour = palette[41];
    valueTextColour = palette[42];
}

void MySlider::setDisplayRange (float min, float max)
{
    setNormalisableRange ({ (double) min, (double) max });
}

// The framework's skew raises the proportion to its power, the inverse of ours.
void MySlider::setDisplayRange (float min, float max, float skew)
{
    // With skew 2 the framework gets 0.5, so a value a quarter of the way up the range sits at
    // 0.25 ^ 0.5 = 0.5 of the travel.
    setNormalisableRange ({ (double) min, (double) max, 0.0, 1.0 / (double) skew });
}

void MySlider::setValueText (std::function<juce::String (float)> valueToText)
{
    valueText = std::move (valueToText);
}

void MySlider::setValueSuffix (juce::String suffix)
{
    valueSuffix = std::move (suffix);
}

juce::String MySlider::textForValue (double value) const
{
    // valueMovedBy compares this text to decide when a move is visible, so a coarser text makes
    // key steps longer.
    return valueText != nullptr ? valueText ((float) value) : formatParameterValue ((float) value) + valueSuffix;
}

void MySlider::setFont (juce::Font newFont)
{
    font = std::move (newFont);
}

// Shift is sampled once per gesture: pressing or releasing it mid-drag would
// otherwise make the value jump, because the drag is measured from mouse-down.
void MySlider::startedDragging()
{
    const bool fine = juce::ModifierKeys::currentModifiers.isShiftDown();
    setMouseDragSensitivity (fine ? fineDragSensitivity : dragSensitivity);
}

double MySlider::getTravel()
{
    return juce::Slider::valueToProportionOfLength (getValue());
}

double MySlider::valueAtTravel (double travel)
{
    auto target = juce::jlimit (0.0, 1.0, travel);

    if (getInterval() > 0.0)
    {
        // On a range of 0..4 with interval 1 the step is 0.25, so a travel of 0.6 becomes round
        // (2.4) * 0.25 = 0.5.
        const auto step = getTravelStep();
        target = std::round (target / step) * step;
    }

    return juce::Slider::proportionOfLengthToValue (target);
}

double MySlider::getTravelStep() const
{
    const auto interval = getInterval();
    // Interval over length is a share of the travel only while the range has no skew.
    return interval > 0.0 ? interval / getRange().getLength() : travelStep;
}

double MySlider::getLargeTravelStep() const
{
    return getInterval() > 0.0 ? getTravelStep() : largeTravelStep;
}

void MySlider::setValueAsGesture (double newValue)
{
    // A stepped control lands on a whole step first, as the slider would put
    // it, so a value that rounds to the current one starts no gesture either.
    if (getInterval() > 0.0)
        newValue = valueAtTravel (juce::Slider::valueToProportionOfLength (newValue));

    if (newValue == getValue())
        return;

    // The drag starts here and ends when the scope closes; the synchronous notification puts the
    // value change between the two.
    const ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

double MySlider::valueMovedBy (double share)
{
    const auto travel = getTravel();
    const auto shown = getValueText();

    // Each pass measures from the starting travel, and a nonzero share must reach an end, so the
    // loop finishes. On 0..4 with interval 1, an arrow up from 2 snaps back to 2 until 13 shares
    // make 0.63, which rounds to 3.
    for (int shares = 1;; ++shares)
    {
        const auto target = juce::jlimit (0.0, 1.0, travel + share * shares);

        // At an end the value stays exactly as it is, so no gesture starts.
        if (target == travel)
            return getValue();

        const auto value = valueAtTravel (target);

        if (target == 0.0 || target == 1.0 || textForValue (value) != shown)
            return value;
    }
}

bool MySlider::isHostShortcut (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    return modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown();
}

std::optional<double> MySlider::valueForKey (const juce::KeyPress& key)
{
    if (isHostShortcut (key))
        return std::nullopt;

    const auto arrowStep = key.getModifiers().isShiftDown() ? fineTravelStep : travelStep;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        return valueMovedBy (arrowStep);
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        return valueMovedBy (-arrowStep);
    if (code == juce::KeyPress::pageUpKey)
        return valueMovedBy (largeTravelStep);
    if (code == juce::KeyPress::pageDownKey)
        return valueMovedBy (-largeTravelStep);
    // A full travel is clamped to an end on the first pass, wherever the value stands.
    if (code == juce::KeyPress::homeKey)
        return valueMovedBy (-1.0);
    if (code == juce::KeyPress::endKey)
        return valueMovedBy (1.0);
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && isDoubleClickReturnEnabled())
        return getDoubleClickReturnValue();

    return std::nullopt;
}

bool MySlider::keyPressed (const juce::KeyPress& key)
{
    const auto target = valueForKey (key);

    if (! target.has_value())
        return false;

    // The key counts as handled even when the value is already at its target, so an arrow pressed
    // at an end goes no further.
    setValueAsGesture (*target);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> MySlider::createAccessibilityHandler()
{
    return std::make_unique<MySliderAccessibilityHandler> (*this);
}
