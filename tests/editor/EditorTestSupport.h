#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace editor_test
{
// Paints the component (and its children) with the software renderer, twice,
// so that anything a component lays out while painting is in place.
juce::Image render (juce::Component& component);

// A mouse event as the component itself would receive it.
juce::MouseEvent mouseEvent (juce::Component& component,
                             juce::Point<float> position,
                             juce::Point<float> mouseDownPosition,
                             juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             int clicks = 1);

// A real left click: through the window's peer, so it reaches whatever child
// is under the mouse (focus included) and that child's mouse listeners.
void clickAt (juce::Component& window, juce::Point<float> position);

// Shift as the slider sees it when a gesture starts.
void setShiftHeld (bool held);

// Runs the message loop until the condition holds or 30 seconds pass;
// returns the condition's last result.
bool pumpMessagesUntil (const std::function<bool()>& condition);

// True when two colours differ by at most the tolerance in every channel.
bool isClose (juce::Colour actual, juce::Colour expected, int tolerance = 8);
} // namespace editor_test
