#pragma once

#include "editor/ColourPaletteB.h"
#include "editor/components/KeyboardFocusCued.h"
#include "editor/components/LogoTarvo.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Title bar: device name on the left, maker logo on the right. A press on the
// bar toggles between the name and the version text; the switch is applied
// when the bar next paints, which the editor's periodic repaint guarantees.
// From the keyboard the bar is a button: Space or Return toggles as a press does.
class MyHeaderTarvoB2 : public KeyboardFocusCued<juce::Component>
{
public:
    MyHeaderTarvoB2();
    ~MyHeaderTarvoB2() override;

    void setFont (juce::Font newFont);
    void setDeviceName (juce::String newName);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // Switches between name and version, as a press on the bar does.
    void toggle();

    // The text the bar shows from its next paint on.
    juce::String getShownText() const;

    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static juce::String getVersionText();

    const juce::Label& getLabel() const noexcept { return label; }
    const LogoTarvo& getLogo() const noexcept { return logo; }
    bool isShowingVersion() const noexcept { return showVersion; }

private:
    ColourPaletteB colours;
    juce::Font font { "Arial", 15.0f, juce::Font::plain };
    LogoTarvo logo;
    juce::Colour backgroundColour { colours[1] };
    juce::Colour textColour { colours[4] };
    juce::Colour logoColour { colours[5] };
    juce::String deviceName { "Device Name" };
    juce::Label label;
    bool showVersion = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyHeaderTarvoB2)
};
