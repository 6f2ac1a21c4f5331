#pragma once

#include "editor/components/KeyboardFocusCue.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A control that shows a focus outline for keyboard users only: it hands its
// presses and focus changes to a KeyboardFocusCue, which the editor asks
// before it draws the outline. The header and the value controls share it.
template <typename ComponentType>
class KeyboardFocusCued : public ComponentType
{
public:
    using FocusChangeType = juce::Component::FocusChangeType;

    // True while the control has keyboard focus that came from the keyboard.
    bool showsFocusCue() const { return focusCue.isShownFor (*this); }
    void hideFocusCue() noexcept { focusCue.hide(); }

    void mouseDown (const juce::MouseEvent& event) override
    {
        focusCue.pointerPressed (*this);
        ComponentType::mouseDown (event);
    }

    void focusGained (FocusChangeType cause) override { focusCue.focusGained (cause); }
    void focusLost (FocusChangeType) override { focusCue.focusLost(); }

private:
    KeyboardFocusCue focusCue;
};
