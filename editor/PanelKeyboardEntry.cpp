#include "editor/PanelKeyboardEntry.h"

PanelKeyboardEntry::PanelKeyboardEntry (juce::Component& p) : panel (p) {}

PanelKeyboardEntry::~PanelKeyboardEntry()
{
    if (window != nullptr)
        window->removeKeyListener (this);
}

void PanelKeyboardEntry::followWindow()
{
    auto* now = panel.getTopLevelComponent();

    if (now == window.getComponent())
        return;

    if (window != nullptr)
        window->removeKeyListener (this);

    window = now;
    window->addKeyListener (this);
}

bool PanelKeyboardEntry::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Ctrl-Tab and the like belong to the host.
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::tabKey || modifiers.isCtrlDown() || modifiers.isAltDown()
        || modifiers.isCommandDown() || ! panel.isShowing())
        return false;

    // Only from the window itself, or from nothing focused at all.
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && ! focused->isParentOf (&panel))
        return false;

    const auto controls = panel.createKeyboardFocusTraverser()->getAllComponents (&panel);
    if (controls.empty())
        return false;

    // Moving on from the last control wraps round to the first, and back from
    // the first to the last, with the Tab key as the cause.
    if (modifiers.isShiftDown())
        controls.front()->moveKeyboardFocusToSibling (false);
    else
        controls.back()->moveKeyboardFocusToSibling (true);

    return true;
}
