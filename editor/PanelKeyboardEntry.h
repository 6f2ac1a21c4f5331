#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Lets Tab and Shift-Tab reach the panel's controls from the window it sits
// in. An activated window keeps the keyboard focus itself (the Standalone's
// does) or gives it to none of its components (a plug-in wrapper's, whose
// only child is the panel), and the framework moves Tab only on from a
// focused component with a parent, so the keys went nowhere. Listening on
// the window, this takes Tab to the panel's first control and Shift-Tab to
// its last, as Tab wrapping round inside the panel would: the control shows
// its focus outline. Once focus is inside the panel the framework's own Tab
// handling takes over, and a window whose focus is elsewhere keeps it.
class PanelKeyboardEntry : private juce::KeyListener
{
public:
    explicit PanelKeyboardEntry (juce::Component& panel);
    ~PanelKeyboardEntry() override;

    // Follows the panel into the window it now sits in (or none): call it
    // whenever the panel's parents change.
    void followWindow();

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    juce::Component& panel;
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (PanelKeyboardEntry)
};
