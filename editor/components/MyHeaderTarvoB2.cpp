#include "editor/components/MyHeaderTarvoB2.h"

#include <cmath>

MyHeaderTarvoB2::MyHeaderTarvoB2()
{
    addAndMakeVisible (label);
    addAndMakeVisible (logo);

    label.setText (deviceName, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, textColour);

    logo.cutoutColour = backgroundColour;
    logo.markColour = logoColour;

    // Presses land on the label, which covers most of the bar; the logo keeps
    // its own presses.
    label.addMouseListener (this, true);
}

MyHeaderTarvoB2::~MyHeaderTarvoB2()
{
    label.removeMouseListener (this);
}

juce::String MyHeaderTarvoB2::getVersionText()
{
    // The same version string the module reports to hosts.
    return juce::String ("Ver. ") + JucePlugin_VersionString;
}

void MyHeaderTarvoB2::setFont (juce::Font newFont)
{
    font = std::move (newFont);
    label.setFont (font);
}

void MyHeaderTarvoB2::setDeviceName (juce::String newName)
{
    deviceName = std::move (newName);
    label.setText (deviceName, juce::dontSendNotification);
}

void MyHeaderTarvoB2::mouseDown (const juce::MouseEvent&)
{
    showVersion = ! showVersion;
}

void MyHeaderTarvoB2::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (backgroundColour);
    g.fillRect (g.getClipBounds());

    label.setText (showVersion ? getVersionText() : deviceName, juce::dontSendNotification);

    label.setBounds (1, 0, 150, h);
    logo.setBounds ((int) std::trunc ((float) w - 6.0f - 37.7625f),
                    (int) std::trunc (((float) h - 9.5f) * 0.5f),
                    37, 9);
}
