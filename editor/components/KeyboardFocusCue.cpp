#include "editor/components/KeyboardFocusCue.h"

void KeyboardFocusCue::focusGained (juce::Component::FocusChangeType cause) noexcept
{
    if (cause == juce::Component::focusChangedByTabKey)
        cameFromKeyboard = true;
    else if (cause == juce::Component::focusChangedByMouseClick)
        cameFromKeyboard = false;
}

void KeyboardFocusCue::focusLost() noexcept
{
    // The framework names the new owner before it tells the old one, and
    // names none when the whole window loses focus.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        cameFromKeyboard = false;
}

void KeyboardFocusCue::pointerPressed (juce::Component& control)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && focused != &control && focused->getTopLevelComponent() == control.getTopLevelComponent())
        control.grabKeyboardFocus();

    cameFromKeyboard = false;
}

bool KeyboardFocusCue::isShownFor (const juce::Component& control) const
{
    return cameFromKeyboard && control.hasKeyboardFocus (false);
}
