#include "editor/components/MyHeaderTarvoB2.h"

#include "editor/components/MyHeaderAccessibilityHandler.h"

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

    // The bar speaks for its text; the label and the wordmark would only say
    // it again.
    label.setAccessible (false);
    logo.setAccessible (false);
    setWantsKeyboardFocus (true);

    // Clicks keep away from keyboard focus, as everywhere in the panel.
    setMouseClickGrabsKeyboardFocus (false);
    label.setMouseClickGrabsKeyboardFocus (false);
    logo.setMouseClickGrabsKeyboardFocus (false);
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

void MyHeaderTarvoB2::mouseDown (const juce::MouseEvent& event)
{
    KeyboardFocusCued::mouseDown (event);
    toggle();
}

void MyHeaderTarvoB2::toggle()
{
    showVersion = ! showVersion;

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::String MyHeaderTarvoB2::getShownText() const
{
    return showVersion ? getVersionText() : deviceName;
}

bool MyHeaderTarvoB2::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
    {
        toggle();
        return true;
    }

    return false;
}

std::unique_ptr<juce::AccessibilityHandler> MyHeaderTarvoB2::createAccessibilityHandler()
{
    return std::make_unique<MyHeaderAccessibilityHandler> (*this);
}

void MyHeaderTarvoB2::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (backgroundColour);
    g.fillRect (g.getClipBounds());

    label.setText (getShownText(), juce::dontSendNotification);

    label.setBounds (1, 0, 150, h);
    logo.setBounds ((int) std::trunc ((float) w - 6.0f - 37.7625f),
                    (int) std::trunc (((float) h - 9.5f) * 0.5f),
                    37, 9);
}
