/*
 * Gives the editor tests a running GUI and the means to paint, click, drag and wait. An
 * environment registered with GoogleTest starts JUCE before the first test and shuts it down after
 * the last, so the helpers can count on a live message manager and desktop. Hand-made mouse events
 * are meant for calling a component's handlers directly, while clicks travel through a native
 * window. The modifier keys are process-wide state, so a test that holds Shift has to release it
 * again.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace juce
{
// The message loop's single step, as the plug-in wrappers use it on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace editor_test
{
void tolerateXErrors();
}

namespace
{
// Brings up the message manager and desktop for the whole run, not at static
// initialisation, so listing the tests needs no display.
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        editor_test::tolerateXErrors();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        // The modifier keys are a static that outlives JUCE's shutdown, so nothing a test held is
        // left behind.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        // Shuts JUCE down while the test run is still in progress. GoogleTest destroys
        // environments only during static destruction, which is too late for a message manager and
        // desktop.
        gui.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// GoogleTest takes ownership of the object, so nothing here deletes it. The variable exists only
// to make the registration run before main; SetUp waits until the tests are started.
[[maybe_unused]] const auto* const guiEnvironment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
} // namespace

namespace editor_test
{
juce::Image render (juce::Component& component)
{
    // The first image is thrown away. At scale 1.0 one image pixel is one component unit, so tests
    // can index the result with component coordinates.
    component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::MouseEvent mouseEvent (juce::Component& component,
                             juce::Point<float> position,
                             juce::Point<float> mouseDownPosition,
                             juce::ModifierKeys modifiers,
                             int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // Builds the event without delivering it. Both times are the same instant, and the last
    // argument marks the event as a drag as soon as the position differs from the mouse-down
    // point.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             mouseDownPosition,
                             now,
                             clicks,
                             position != mouseDownPosition);
}

void clickAt (juce::Component& window, juce::Point<float> position)
{
    auto* peer = window.getPeer();
    // A component that is not on the desktop has no peer. The assertion leaves only this function,
    // so the calling test records the failure and carries on.
    ASSERT_NE (peer, nullptr);
    const auto now = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (mouse, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    // The button state alone tells press from release: the same position without the left button
    // ends the click.
    peer->handleMouseEvent (mouse, position, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 5);
}

void setShiftHeld (bool held)
{
    // Replaces the whole modifier state, so mouse buttons and other keys are cleared as well.
    juce::ModifierKeys::currentModifiers = held ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier)
                                                : juce::ModifierKeys();
}

bool pumpMessagesUntil (const std::function<bool()>& condition)
{
    // Generous, so that a sanitizer build on a loaded machine is not taken
    // for a fault; a condition that holds ends the wait at once.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > giveUpAt)
            return false;

        // With true the call returns at once when the queue is empty, and the short sleep keeps
        // the wait from spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

bool isClose (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Alpha counts too, so a half-transparent pixel does not match an opaque colour. With
    // tolerance 8, channel values 200 and 208 match, 200 and 209 do not.
    return std::abs ((int) actual.getRed() - (int) expected.getRed()) <= tolerance
           && std::abs ((int) actual.getGreen() - (int) expected.getGreen()) <= tolerance
           && std::abs ((int) actual.getBlue() - (int) expected.getBlue()) <= tolerance
           && std::abs ((int) actual.getAlpha() - (int) expected.getAlpha()) <= tolerance;
}
} // namespace editor_test
