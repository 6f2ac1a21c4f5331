#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Remembers whether a control's keyboard focus came from the keyboard (Tab or
// Shift-Tab), so that its focus outline shows for keyboard users only: after a
// click the editor looks exactly as it does without keyboard focus.
class KeyboardFocusCue
{
public:
    // Tab shows the cue and a click hides it. A focus handed back directly
    // (the window becoming active again, or a screen reader moving its cursor)
    // keeps what the control had, so switching windows does not lose it.
    void focusGained (juce::Component::FocusChangeType cause) noexcept;

    // Focus moving on to another control hides the cue; focus leaving the
    // window altogether keeps it for when the window comes back.
    void focusLost() noexcept;

    // A press on the control hides the cue. It never takes keyboard focus
    // from the host, whose shortcuts must keep working after a click; once
    // the keyboard is in the panel, though, focus follows the click, so keys
    // then move the control just clicked.
    void pointerPressed (juce::Component& control);

    // A press elsewhere in the panel hides the cue and leaves focus alone.
    void hide() noexcept { cameFromKeyboard = false; }

    // True while the control has keyboard focus and that focus came from the keyboard.
    bool isShownFor (const juce::Component& control) const;

private:
    bool cameFromKeyboard = false;
};
