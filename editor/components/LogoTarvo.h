#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's wordmark "tarvo", drawn from discs, bars and ring arcs scaled
// to the component's height. Paints no background: only the marks and their
// cut-outs, which take cutoutColour (set it to whatever lies behind).
class LogoTarvo : public juce::Component
{
public:
    LogoTarvo() = default;

    void paint (juce::Graphics& g) override;

    // Width of the drawn word for a given height, for laying the logo out.
    static float wordWidthForHeight (float height);

    juce::Colour cutoutColour { 0xffffffff };
    juce::Colour markColour { 0xff141414 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoTarvo)
};
