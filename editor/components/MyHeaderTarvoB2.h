#pragma once

#include "editor/ColourPaletteB.h"
#include "editor/components/LogoTarvo.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Title bar: device name on the left, maker logo on the right. A press on the
// bar toggles between the name and the version text; the switch is applied
// when the bar next paints, which the editor's periodic repaint guarantees.
class MyHeaderTarvoB2 : public juce::Component
{
public:
    MyHeaderTarvoB2();
    ~MyHeaderTarvoB2() override;

    void setFont (juce::Font newFont);
    void setDeviceName (juce::String newName);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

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
