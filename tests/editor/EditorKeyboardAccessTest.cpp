#include "EditorTestSupport.h"

#include "editor/VeltranoAudioProcessorEditor.h"
#include "processor/ValueTextParameter.h"
#include "processor/VeltranoAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

// The editor as a screen reader and a keyboard reach it: the accessibility
// tree read from the editor's handler, keys sent through the window's peer as
// the platform sends them, and the parameters watched as the host sees them.
namespace
{
// What the host hears from the processor: gestures and values, in order.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    // One callback from the processor. The normalised value has a meaning for value events alone;
    // begin and end carry 0.
    struct Event
    {
        enum Kind
        {
            begin,
            value,
            end
        };
        Kind kind;
        int index;
        float normalised;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        events.push_back ({ Event::value, index, newValue });
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Event::begin, index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Event::end, index, 0.0f });
    }
    // Changes that aren't parameter values or gestures are dropped, so they can't upset the event
    // counts the tests expect.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Kept in order of arrival, which lets a test check that the value falls between begin and
    // end. It grows until a test clears it.
    std::vector<Event> events;
};

juce::String roleName (juce::AccessibilityRole role)
{
    switch (role)
    {
        case juce::AccessibilityRole::button: return "button";
        case juce::AccessibilityRole::slider: return "slider";
        case juce::AccessibilityRole::radioButton: return "radio button";
        case juce::AccessibilityRole::group: return "group";
        case juce::AccessibilityRole::label: return "label";
        case juce::AccessibilityRole::staticText: return "static text";
        case juce::AccessibilityRole::image: return "image";
        case juce::AccessibilityRole::unspecified: return "unspecified";
        // A role missing from the list keeps its number, so a failed comparison still tells which
        // role was found.
        default: return "other (" + juce::String ((int) role) + ")";
    }
}

// The order of the names comes from the table below, not from the handler, so the text is stable
// enough to compare. No known action gives an empty string, which is what the slider rows expect.
juce::String actionNames (const juce::AccessibilityActions& actions)
{
    juce::StringArray names;
    const std::pair<juce::AccessibilityActionType, const char*> known[] = {
        { juce::AccessibilityActionType::press, "press" },
        { juce::AccessibilityActionType::toggle, "toggle" },
        { juce::AccessibilityActionType::focus, "focus" },
        { juce::AccessibilityActionType::showMenu, "showMenu" },
    };
    for (const auto& [type, name] : known)
        if (actions.contains (type))
            names.add (name);
    return names.joinIntoString (", ");
}

juce::String valueAccess (const juce::AccessibilityValueInterface* value)
{
    if (value == nullptr)
        return "-";
    if (value->isReadOnly())
        return "read only";

    const auto range = value->getRange();
    if (! range.isValid())
        return "settable";

    return "settable " + juce::String (range.getMinimumValue()) + ".." + juce::String (range.getMaximumValue())
           + " step " + juce::String (range.getInterval()) + " large " + juce::String (range.getLargeInterval());
}

struct EditorOnScreen : public ::testing::Test
{
    EditorOnScreen()
    {
        // The default member initialisers have already run, so the editor exists here. The editor
        // must be on the desktop before peer() can be used.
        processor.addListener (&host);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // The recorder is destroyed before the processor, because members go in reverse order, so it
    // has to be unregistered here or the processor would keep a dangling listener.
    ~EditorOnScreen() override
    {
        processor.removeListener (&host);
        editor->removeFromDesktop();
    }

    // A component has a peer only while it is on the desktop, so this is for use between the
    // fixture's constructor and destructor.
    juce::ComponentPeer& peer() { return *editor->getPeer(); }

    // The window takes the X server's focus as a host gives it to the
    // plug-in view, and the peer hears of it as from the platform; the
    // framework then hands focus to the first control of the panel, directly.
    bool focusWindow()
    {
        // The condition both asks for focus and tests for it, so evaluating it again repeats the
        // request. If focus never comes, the result is false and the calling test stops at its
        // ASSERT.
        if (! editor_test::pumpMessagesUntil ([this] {
                peer().grabFocus();
                return peer().isFocused();
            }))
            return false;

        peer().handleFocusGain();
        return juce::Component::getCurrentlyFocusedComponent() != nullptr;
    }

    // Enters where a platform key event would, so focus decides which component gets the key, and
    // Tab moves focus as usual. The result tells whether anything consumed the key.
    bool press (const juce::KeyPress& key) { return peer().handleKeyPress (key); }

    // Sets a parameter as host automation would. The recorder hears it too, as a value without
    // begin or end, so clear the events afterwards if the test counts them.
    void setNormalised (const char* id, float normalised)
    {
        processor.getValueTreeState().getParameter (id)->setValueNotifyingHost (normalised);
    }

    // The id must name an existing parameter, since the lookup result is dereferenced unchecked.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.getValueTreeState().getParameter (id); }

    // The order of these members matters: the editor is built from the processor, so it must come
    // after it and be destroyed before it.
    VeltranoAudioProcessor processor;
    HostRecorder host;
    std::unique_ptr<VeltranoAudioProcessorEditor> editor =
        std::make_unique<VeltranoAudioProcessorEditor> (processor, processor.getValueTreeState());
};

// Prints the tree the way the note shows it, and checks every row.
TEST_F (EditorOnScreen, ScreenReaderFindsEveryControlTitledDescribedAndValued)
{
    setNormalised ("rate", 0.2507f);
    setNormalised ("volume", 0.25f);
    ASSERT_TRUE (editor_test::pumpMessagesUntil ([&] { return editor->getRateDial().getValue() > 1.0; }));

    auto* root = editor->getAccessibilityHandler();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTitle(), "Veltrano");

    struct Row
    {
        juce::String role, title, description, value, actions, access, help;
    };

    // Screen readers read the help texts word for word.
    const juce::String dialHelp = "Arrows move by 1 %, with Shift by 0.1 %, Page Up and Page Down by 10 %, each at least "
                                  "to the next value shown; Home and End go to the ends, Delete to the default";

    // clang-format off
    const Row expected[] = {
        { "button", "Name and version", "Shows the device name or the version", "Vibrato",  "press", "read only",
          "Space or Return switches between name and version" },
        { "slider", "Shape",   "Vibrato waveform",                   "Sine",     "", "settable 0..1 step 1 large 1",
          "Arrows choose Sine or Square" },
        { "slider", "Rate",    "Vibrato speed",                      "10.0 Hz",  "", "settable 0..1 step 0.01 large 0.1", dialHelp },
        { "slider", "Depth",   "Pitch sweep depth",                  "0.00 %",   "", "settable 0..1 step 0.01 large 0.1", dialHelp },
        { "slider", "Dry/Wet", "Share of the vibrato in the output", "100 %",    "", "settable 0..1 step 0.01 large 0.1", dialHelp },
        { "slider", "Volume",  "Output level",                       "-6.00 dB", "", "settable 0..1 step 0.01 large 0.1", dialHelp },
    };
    // clang-format on

    const auto children = root->getChildren();
    ASSERT_EQ (children.size(), std::size (expected)) << "the separators, the header's label and the logo stay out";

    std::ostringstream table;
    table << "| # | Role | Title | Description | Value text | Actions | Value access | Help |\n|---|---|---|---|---|---|---|---|\n";

    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto* handler = children[i];
        const auto* value = handler->getValueInterface();
        const Row actual { roleName (handler->getRole()), handler->getTitle(), handler->getDescription(),
                           value != nullptr ? value->getCurrentValueAsString() : juce::String ("-"),
                           actionNames (handler->getActions()), valueAccess (value), handler->getHelp() };

        table << "| " << i + 1 << " | " << actual.role << " | " << actual.title << " | " << actual.description << " | "
              << actual.value << " | " << actual.actions << " | " << actual.access << " | " << actual.help << " |\n";

        const auto& e = expected[i];
        EXPECT_EQ (actual.role, e.role) << e.title;
        EXPECT_EQ (actual.title, e.title);
        EXPECT_EQ (actual.description, e.description) << e.title;
        EXPECT_EQ (actual.value, e.value) << e.title;
        EXPECT_EQ (actual.actions, e.actions) << e.title;
        EXPECT_EQ (actual.access, e.access) << e.title;
        EXPECT_EQ (actual.help, e.help) << e.title;
        EXPECT_TRUE (handler->getCurrentState().isFocusable()) << e.title;
        EXPECT_FALSE (handler->isIgnored()) << e.title;

        if (const auto* control = dynamic_cast<const MySlider*> (&handler->getComponent()))
            EXPECT_EQ (actual.value, control->getValueText()) << "what " << e.title << " shows";
    }

    std::cout << table.str();
}

TEST_F (EditorOnScreen, ScreenReaderActionsChangeWhatTheHostSees)
{
    auto& rateHandler = *editor->getRateDial().getAccessibilityHandler();
    auto& rateValue = *rateHandler.getValueInterface();

    // An increment as VoiceOver sends it: the current travel plus one step,
    // which at the bottom of Rate grows to the first that changes the text,
    // as the arrow keys do.
    rateValue.setValue (rateValue.getCurrentValue() + rateValue.getRange().getInterval());
    ASSERT_EQ (host.events.size(), 3u);
    EXPECT_EQ (host.events[0].kind, HostRecorder::Event::begin);
    EXPECT_EQ (host.events[1].kind, HostRecorder::Event::value);
    EXPECT_NEAR (host.events[1].normalised, 0.06f, 1.0e-5f);
    EXPECT_EQ (host.events[2].kind, HostRecorder::Event::end);
    EXPECT_EQ (rateValue.getCurrentValueAsString(), "0.11 Hz");

    // A large increment moves by the page keys' step; a value set outright
    // is taken as it is, even where the text stays.
    host.events.clear();
    rateValue.setValue (rateValue.getCurrentValue() + rateValue.getRange().getLargeInterval());
    EXPECT_NEAR (parameter ("rate").getValue(), 0.16f, 1.0e-5f);
    rateValue.setValue (0.0);
    rateValue.setValue (0.02);
    EXPECT_NEAR (parameter ("rate").getValue(), 0.02f, 1.0e-5f);
    EXPECT_EQ (rateValue.getCurrentValueAsString(), "0.10 Hz");
    EXPECT_EQ (host.events.size(), 9u) << "three gestures";

    // Typed text goes through the parameter's own reading of it.
    host.events.clear();
    editor->getDepthDial().getAccessibilityHandler()->getValueInterface()->setValueAsString ("42 %");
    EXPECT_FLOAT_EQ (parameter ("depth").convertFrom0to1 (parameter ("depth").getValue()), 42.0f);
    EXPECT_EQ (host.events.size(), 3u);

    // The selector moves a whole choice, whatever share a client asks for.
    host.events.clear();
    auto& shapeValue = *editor->getShapeSelector().getAccessibilityHandler()->getValueInterface();
    shapeValue.setValue (0.4);
    EXPECT_TRUE (host.events.empty()) << "0.4 rounds to Sine, which is already set";
    shapeValue.setValueAsString ("0.4");
    EXPECT_TRUE (host.events.empty()) << "typed 0.4 rounds to Sine too";
    shapeValue.setValue (0.6);
    EXPECT_EQ (shapeValue.getCurrentValueAsString(), "Square");
    EXPECT_EQ (host.events.size(), 3u);

    // The header's press switches the text it reports.
    auto& header = *editor->getHeader().getAccessibilityHandler();
    ASSERT_TRUE (header.getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (header.getValueInterface()->getCurrentValueAsString(), "Ver. 3.0.2");
    EXPECT_TRUE (editor->getHeader().isShowingVersion());
}

// One key press: the state before it, the key, and the result expected in the parameter and at the
// host. A key can be consumed and still send nothing, for example Left on a dial already at 0, so
// consumed and gesture are separate fields.
struct KeyCase
{
    const char* parameterId; // the control attached to it has the focus
    float start;             // normalised, set by the host before the key
    juce::KeyPress key;
    const char* keyName;
    bool consumed;
    float expected; // normalised, as the host sees it afterwards
    bool gesture;   // one begin, one value, one end; otherwise nothing at all
};

const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

// The last argument is the text character. With 0 the press carries just its key code and
// modifiers.
juce::KeyPress key (int code, juce::ModifierKeys modifiers = {}) { return juce::KeyPress (code, modifiers, 0); }

TEST_F (EditorOnScreen, KeysMoveTheFocusedControlAsOneHostGestureEach)
{
    using K = juce::KeyPress;

    // clang-format off
    const KeyCase cases[] = {
        { "rate",   0.0f,  key (K::rightKey),               "Right",       true,  0.06f,  true },
        { "rate",   0.0f,  key (K::upKey),                  "Up",          true,  0.06f,  true },
        { "rate",   0.5f,  key (K::leftKey),                "Left",        true,  0.49f,  true },
        { "rate",   0.5f,  key (K::downKey),                "Down",        true,  0.49f,  true },
        { "rate",   0.5f,  key (K::rightKey, shift),        "Shift+Right", true,  0.501f, true },
        { "rate",   0.5f,  key (K::downKey, shift),         "Shift+Down",  true,  0.499f, true },
        { "rate",   0.5f,  key (K::pageUpKey),              "Page Up",     true,  0.6f,   true },
        { "rate",   0.5f,  key (K::pageDownKey),            "Page Down",   true,  0.4f,   true },
        { "rate",   0.5f,  key (K::homeKey),                "Home",        true,  0.0f,   true },
        { "rate",   0.5f,  key (K::endKey),                 "End",         true,  1.0f,   true },
        { "rate",   0.5f,  key (K::deleteKey),              "Delete",      true,  0.0f,   true },
        { "rate",   0.95f, key (K::pageUpKey),              "Page Up",     true,  1.0f,   true },
        { "rate",   0.0f,  key (K::leftKey),                "Left",        true,  0.0f,   false },
        { "rate",   0.0f,  key (K::homeKey),                "Home",        true,  0.0f,   false },
        { "depth",  0.5f,  key (K::backspaceKey),           "Backspace",   true,  0.0f,   true },
        { "depth",  0.25f, key (K::upKey, shift),           "Shift+Up",    true,  0.251f, true },
        { "dryWet", 1.0f,  key (K::endKey),                 "End",         true,  1.0f,   false },
        { "dryWet", 0.3f,  key (K::deleteKey),              "Delete",      true,  1.0f,   true },
        { "volume", 0.5f,  key (K::rightKey),               "Right",       true,  0.51f,  true },
        { "volume", 0.9f,  key (K::backspaceKey),           "Backspace",   true,  0.5f,   true },
        { "volume", 0.5f,  key (K::rightKey, ctrl),         "Ctrl+Right",  false, 0.5f,   false },
        { "shape",  0.0f,  key (K::downKey),                "Down",        true,  1.0f,   true },
        { "shape",  0.0f,  key (K::rightKey),               "Right",       true,  1.0f,   true },
        { "shape",  1.0f,  key (K::upKey),                  "Up",          true,  0.0f,   true },
        { "shape",  1.0f,  key (K::leftKey),                "Left",        true,  0.0f,   true },
        { "shape",  0.0f,  key (K::upKey),                  "Up",          true,  0.0f,   false },
        { "shape",  0.0f,  key (K::endKey),                 "End",         true,  1.0f,   true },
        { "shape",  1.0f,  key (K::homeKey),                "Home",        true,  0.0f,   true },
        { "shape",  1.0f,  key (K::deleteKey),              "Delete",      true,  0.0f,   true },
        { "shape",  0.0f,  key (K::pageDownKey),            "Page Down",   false, 0.0f,   false },
    };
    // clang-format on

    ASSERT_TRUE (focusWindow()) << "the window never took keyboard focus";

    const std::map<juce::String, juce::Component*> controls {
        { "shape", &editor->getShapeSelector() }, { "rate", &editor->getRateDial() }, { "depth", &editor->getDepthDial() }, { "dryWet", &editor->getDryWetDial() }, { "volume", &editor->getVolumeDial() }
    };

    std::ostringstream table;
    table << "| Control | Host value before | Key | Host value after | Host text after | Host saw |\n|---|---|---|---|---|---|\n";

    for (const auto& c : cases)
    {
        auto& param = parameter (c.parameterId);
        auto& control = *controls.at (c.parameterId);
        setNormalised (c.parameterId, c.start);
        control.grabKeyboardFocus();
        ASSERT_TRUE (control.hasKeyboardFocus (false)) << param.getName (20);
        host.events.clear();

        const auto consumed = press (c.key);

        const auto what = param.getName (20) + " from " + juce::String (c.start) + ", " + c.keyName;
        EXPECT_EQ (consumed, c.consumed) << what;
        EXPECT_NEAR (param.getValue(), c.expected, 1.0e-5f) << what;

        juce::String seen;
        if (c.gesture)
        {
            ASSERT_EQ (host.events.size(), 3u) << what;
            EXPECT_EQ (host.events[0].kind, HostRecorder::Event::begin) << what;
            EXPECT_EQ (host.events[1].kind, HostRecorder::Event::value) << what;
            EXPECT_NEAR (host.events[1].normalised, c.expected, 1.0e-5f) << what;
            EXPECT_EQ (host.events[2].kind, HostRecorder::Event::end) << what;
            for (const auto& e : host.events)
                EXPECT_EQ (e.index, param.getParameterIndex()) << what;
            seen = "begin, value, end";
        }
        else
        {
            EXPECT_TRUE (host.events.empty()) << what;
            seen = host.events.empty() ? "nothing" : "events";
        }

        // What a screen reader then reads is what the control shows.
        EXPECT_EQ (control.getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
                   dynamic_cast<MySlider&> (control).getValueText())
            << what;

        table << "| " << param.getName (20) << " | " << c.start << " | " << c.keyName << (c.consumed ? "" : " (not taken)")
              << " | " << std::setprecision (6) << param.getValue() << " | " << param.getCurrentValueAsText()
              << " | " << seen << " |\n";
    }

    std::cout << table.str();
}

TEST_F (EditorOnScreen, SpaceAndReturnOnTheHeaderSwitchNameAndVersion)
{
    ASSERT_TRUE (focusWindow()) << "the window never took keyboard focus";
    auto& header = editor->getHeader();
    // The key presses below go to whatever has focus, so the test can't go on if that isn't the
    // header.
    ASSERT_TRUE (header.hasKeyboardFocus (false)) << "the header is the first control";

    EXPECT_TRUE (press (key (juce::KeyPress::spaceKey)));
    EXPECT_EQ (header.getShownText(), "Ver. 3.0.2");
    EXPECT_TRUE (press (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (header.getShownText(), "Vibrato");
    // The header has no use for arrows and must report the key as not taken.
    EXPECT_FALSE (press (key (juce::KeyPress::rightKey)));

    // Shown on screen at the next repaint, as after a click.
    EXPECT_TRUE (press (key (juce::KeyPress::spaceKey)));
    // The header's shown text changes at once, but the label follows later, so messages are pumped
    // until it does.
    EXPECT_TRUE (editor_test::pumpMessagesUntil ([&] { return header.getLabel().getText() == "Ver. 3.0.2"; }));
    // Switching between name and version is a matter for the editor alone; no parameter may change
    // on the way.
    EXPECT_TRUE (host.events.empty());
}

TEST_F (EditorOnScreen, TabWalksTheControlsInReadingOrderAndWraps)
{
    ASSERT_TRUE (focusWindow()) << "the window never took keyboard focus";

    const std::vector<juce::Component*> readingOrder { &editor->getHeader(), &editor->getShapeSelector(),
                                                       &editor->getRateDial(), &editor->getDepthDial(),
                                                       &editor->getDryWetDial(), &editor->getVolumeDial() };
    const auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    // Both loops count from the header, so focus must start there.
    ASSERT_EQ (focused(), readingOrder.front());

    // One Tab per control, the last one testing the wrap: with six controls, i = 6 gives index 6 %
    // 6 = 0, the header again. That is also where the next loop starts.
    for (size_t i = 1; i <= readingOrder.size(); ++i)
    {
        ASSERT_TRUE (press (key (juce::KeyPress::tabKey)));
        EXPECT_EQ (focused(), readingOrder[i % readingOrder.size()]) << "Tab number " << i;
    }

    for (size_t i = 1; i <= readingOrder.size(); ++i)
    {
        ASSERT_TRUE (press (key (juce::KeyPress::tabKey, shift)));
        // Backwards from the header: i = 1 gives (6 - 1) % 6 = 5, the volume dial, and i = 6 gives
        // index 0, the header.
        EXPECT_EQ (focused(), readingOrder[(readingOrder.size() - i) % readingOrder.size()]) << "Shift-Tab number " << i;
    }

    // A screen reader walks the same order.
    const auto children = editor->getAccessibilityHandler()->getChildren();
    // Stops here on a mismatch, since the loop indexes both lists together.
    ASSERT_EQ (children.size(), readingOrder.size());
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ (&children[i]->getComponent(), readingOrder[i]) << "child " << i;
}

// Pixels that differ between two pictures of the same size.
std::vector<juce::Point<int>> differences (const juce::Image& a, const juce::Image& b)
{
    // Both loops run over the first picture's size, so the second must have the same one. An empty
    // result means the pictures are identical.
    std::vector<juce::Point<int>> points;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                points.push_back ({ x, y });
    return points;
}

const juce::Colour orange { 0xffe67300 };

// Writes a picture to the path in the environment variable, if it is set:
// that is how the picture of the focus outline is made.
void savePicture (const juce::Image& image, const char* variable)
{
    // Ordinary test runs leave the variable unset and write nothing.
    const auto* path = std::getenv (variable);
    if (path == nullptr)
        return;

    const juce::File file (path);
    // FileOutputStream appends to a file that exists, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A failed ASSERT returns from this helper and marks the test as failed, but the calling test
    // carries on.
    ASSERT_TRUE (out.openedOk()) << path;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

TEST_F (EditorOnScreen, FocusOutlineShowsAfterTabAndNeverAfterAClick)
{
    ASSERT_TRUE (focusWindow()) << "the window never took keyboard focus";
    // The reference for the comparisons below. The header already holds focus here, yet no ring is
    // drawn, so a later difference comes from a ring or from a changed control.
    const auto unfocused = editor_test::render (*editor);
    EXPECT_TRUE (differences (unfocused, editor_test::render (*editor)).empty()) << "the render is repeatable";

    // The first control took focus from the window, not from the keyboard.
    EXPECT_FALSE (editor->getHeader().showsFocusCue());

    // Tab to the Rate dial: a ring two pixels clear of it, and nothing else changes.
    press (key (juce::KeyPress::tabKey));
    // The first Tab goes from the header to the shape selector, the second to the Rate dial.
    press (key (juce::KeyPress::tabKey));
    auto& rate = editor->getRateDial();
    ASSERT_TRUE (rate.hasKeyboardFocus (false));
    const auto tabbed = editor_test::render (*editor);
    savePicture (tabbed, "VELTRANO_FOCUS_SCREENSHOT");

    // Two clear pixels plus the ring's own line make three on each side: a 50 x 66 dial gives a 56
    // x 72 outer rectangle. A line one pixel wide around it covers about 2 * 56 + 2 * 70 = 252
    // pixels, so more than 200 must change even if the corners are rounded.
    const auto ringOuter = rate.getBounds().expanded (3);
    const auto changed = differences (unfocused, tabbed);
    EXPECT_GT (changed.size(), 200u) << "a ring around a 50 x 66 dial";
    for (const auto& p : changed)
        EXPECT_TRUE (ringOuter.contains (p) && ! rate.getBounds().contains (p)) << "changed pixel off the ring at " << p.toString();

    // Samples the middle of each side on the outermost pixel. The right and bottom edges are
    // exclusive in a Rectangle, hence the - 1.
    for (const auto& p : { juce::Point<int> { ringOuter.getX(), rate.getBounds().getCentreY() },
                           juce::Point<int> { ringOuter.getRight() - 1, rate.getBounds().getCentreY() },
                           juce::Point<int> { rate.getBounds().getCentreX(), ringOuter.getY() },
                           juce::Point<int> { rate.getBounds().getCentreX(), ringOuter.getBottom() - 1 } })
        EXPECT_TRUE (editor_test::isClose (tabbed.getPixelAt (p.x, p.y), orange, 2)) << "ring at " << p.toString();

    // A click on the focused dial takes the ring away and leaves the value.
    const auto before = rate.getValue();
    editor_test::clickAt (*editor, rate.getBounds().getCentre().toFloat());
    // Exact equality is intended: a click without a drag must not move the dial at all.
    EXPECT_EQ (rate.getValue(), before);
    EXPECT_TRUE (rate.hasKeyboardFocus (false)) << "the click keeps focus, so keys still work";
    // Equality with the first picture shows both that the ring is gone and that nothing else was
    // left changed.
    EXPECT_TRUE (differences (unfocused, editor_test::render (*editor)).empty()) << "the editor as if never focused";

    // A click on another dial focuses it without a ring.
    editor_test::clickAt (*editor, editor->getVolumeDial().getBounds().getCentre().toFloat());
    EXPECT_TRUE (editor->getVolumeDial().hasKeyboardFocus (false));
    EXPECT_TRUE (differences (unfocused, editor_test::render (*editor)).empty());

    // Back with Shift-Tab from the selector: the header's ring runs inside the bar.
    editor->getShapeSelector().grabKeyboardFocus();
    // The header comes just before the selector in the focus order, so one step back reaches it by
    // keyboard and has to show the ring.
    press (key (juce::KeyPress::tabKey, shift));
    ASSERT_TRUE (editor->getHeader().hasKeyboardFocus (false));
    const auto onHeader = editor_test::render (*editor);
    savePicture (onHeader, "VELTRANO_HEADER_FOCUS_SCREENSHOT");
    // Two pixels in from the editor's left edge here, and two pixels down from its top in the next
    // check.
    EXPECT_TRUE (editor_test::isClose (onHeader.getPixelAt (2, 12), orange, 2));
    EXPECT_TRUE (editor_test::isClose (onHeader.getPixelAt (200, 2), orange, 2));
    // A ring drawn outside the bar like the dials' would spill into the panel, so every changed
    // pixel must lie in the header.
    for (const auto& p : differences (unfocused, onHeader))
        EXPECT_TRUE (editor->getHeader().getBounds().contains (p)) << "changed pixel outside the header at " << p.toString();
}

// Hosts keep their keyboard shortcuts after a click in the panel: clicks
// take no keyboard focus of their own, wherever they land.
TEST_F (EditorOnScreen, ClicksLeaveTheHostsKeyboardFocusAlone)
{
    ASSERT_TRUE (editor_test::pumpMessagesUntil ([&] { return editor->isShowing(); }));

    // Fixed positions are in the editor's coordinates, so a change of layout means updating them
    // or a click lands on a different part than its name says.
    const std::pair<const char*, juce::Point<float>> clicks[] = {
        { "Rate dial", editor->getRateDial().getBounds().getCentre().toFloat() },
        { "header label", { 40.0f, 12.0f } },
        { "header bar", { 200.0f, 12.0f } },
        { "logo", { 300.0f, 11.0f } },
        { "background", { 5.0f, 60.0f } },
        { "separator", { 197.0f, 70.0f } },
        { "selector", { 41.0f, 9.0f } },
    };

    for (const auto& [where, position] : clicks)
    {
        // focusWindow() hasn't been called yet, so nothing has focus, and a click that took it
        // would leave a component here instead of null.
        editor_test::clickAt (*editor, position);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << "a click on the " << where;
    }

    // Once the keyboard is in the panel, a click on the background hides the
    // outline and leaves focus where it was.
    ASSERT_TRUE (focusWindow()) << "the window never took keyboard focus";
    // focusWindow() leaves focus on the header, so one Tab reaches the selector and turns its
    // outline on.
    press (key (juce::KeyPress::tabKey));
    ASSERT_TRUE (editor->getShapeSelector().showsFocusCue());
    editor_test::clickAt (*editor, { 5.0f, 60.0f });
    // Focus and outline are separate states: the click must clear the second and keep the first,
    // so that keys still reach the selector.
    EXPECT_TRUE (editor->getShapeSelector().hasKeyboardFocus (false));
    EXPECT_FALSE (editor->getShapeSelector().showsFocusCue());
}

// The outline depends on how focus arrived. Losing and regaining the window must bring back the
// ring that Tab produced, while a click elsewhere must make the control forget it.
TEST_F (EditorOnScreen, FocusOutlineOutlastsTheWindowLosingFocus)
{
    ASSERT_TRUE (focusWindow()) << "the window never took keyboard focus";
    press (key (juce::KeyPress::tabKey));
    auto& selector = editor->getShapeSelector();
    ASSERT_TRUE (selector.showsFocusCue());

    // The user switches to another window and back.
    peer().handleFocusLoss();
    EXPECT_FALSE (selector.showsFocusCue()) << "no focus, no ring";
    peer().handleFocusGain();
    ASSERT_TRUE (selector.hasKeyboardFocus (false));
    EXPECT_TRUE (selector.showsFocusCue()) << "focus came back to where the keyboard put it";

    // Focus moved on by a click and handed back directly shows no ring.
    editor_test::clickAt (*editor, editor->getDepthDial().getBounds().getCentre().toFloat());
    // The selector showed a ring earlier in this test; focus given directly by code after a click
    // must not bring it back.
    selector.grabKeyboardFocus();
    EXPECT_FALSE (selector.showsFocusCue());
}
} // namespace

// Hosts embed the editor in a window of their own (the plug-in wrappers put
// it inside a content component): the panel keeps its controls together for
// screen readers and for Tab there too.
TEST (EditorEmbedded, ControlsStayTogetherInsideTheHostsWindow)
{
    // Declared first so that it outlives the editor, which holds a reference to it. The window
    // doesn't own the children added below; they are locals and are destroyed before it.
    VeltranoAudioProcessor processor;
    juce::Component hostWindow;
    VeltranoAudioProcessorEditor editor (processor, processor.getValueTreeState());
    juce::TextButton hostButton ("Host button");
    hostWindow.setSize (500, 200);
    hostWindow.addAndMakeVisible (editor);
    // A focusable neighbour in the same window. It gives Tab somewhere to escape to if the panel
    // doesn't keep its controls together.
    hostWindow.addAndMakeVisible (hostButton);
    hostButton.setBounds (400, 0, 100, 30);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);

    auto* panel = editor.getAccessibilityHandler();
    ASSERT_NE (panel, nullptr);
    const auto children = panel->getChildren();
    // The same six controls as when the editor is its own window. The host's button must not be
    // among them, and front() and back() below need a list that isn't empty.
    ASSERT_EQ (children.size(), 6u);
    EXPECT_EQ (&children.front()->getComponent(), &editor.getHeader());
    EXPECT_EQ (&children.back()->getComponent(), &editor.getVolumeDial());
    // The controls must hang directly under the panel's handler, not under the host window's.
    EXPECT_EQ (children.back()->getParent(), panel);

    // The editor has no window of its own here, so focus and keys go through the host window's
    // peer.
    auto& peer = *hostWindow.getPeer();
    ASSERT_TRUE (editor_test::pumpMessagesUntil ([&] {
        peer.grabFocus();
        return peer.isFocused();
    }));
    // Starts from the last control, where a Tab that wasn't confined to the panel could go on to
    // the host's button.
    editor.getVolumeDial().grabKeyboardFocus();
    ASSERT_TRUE (peer.handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_TRUE (editor.getHeader().hasKeyboardFocus (false)) << "Tab from the last control wraps to the first";

    // Takes the window off the desktop while its children still exist; the locals are destroyed
    // after this.
    hostWindow.removeFromDesktop();
}

namespace
{
// The keys as the platform hands them to the window that has the focus.
bool pressOn (juce::Component& window, const juce::KeyPress& key)
{
    return window.getPeer()->handleKeyPress (key);
}

// The window takes the platform's focus as a window manager or a host gives
// it, and the framework hears of it from the platform.
bool focusFromPlatform (juce::Component& window)
{
    auto& peer = *window.getPeer();
    if (! editor_test::pumpMessagesUntil ([&peer] {
            peer.grabFocus();
            return peer.isFocused();
        }))
        return false;

    peer.handleFocusGain();
    return true;
}
} // namespace

// At the bottom of Rate's skewed range 1 % of the travel is far less than the
// text's last digit: every arrow and page key still moves to a value that
// reads differently, and to the nearest such one in whole steps of its own.
TEST_F (EditorOnScreen, EveryStepKeyChangesWhatRateShowsAndReads)
{
    using K = juce::KeyPress;
    const std::pair<juce::KeyPress, const char*> keys[] = {
        { key (K::rightKey), "Right" },
        { key (K::upKey), "Up" },
        { key (K::leftKey), "Left" },
        { key (K::downKey), "Down" },
        { key (K::rightKey, shift), "Shift+Right" },
        { key (K::leftKey, shift), "Shift+Left" },
        { key (K::pageUpKey), "Page Up" },
        { key (K::pageDownKey), "Page Down" },
    };
    const float starts[] = { 0.0f, 0.02f, 0.05f, 0.06f, 0.07f, 0.08f, 0.1f, 0.12f, 0.15f };

    ASSERT_TRUE (focusWindow()) << "the window never took keyboard focus";
    auto& rate = editor->getRateDial();
    auto& reader = *rate.getAccessibilityHandler()->getValueInterface();

    std::ostringstream table;
    table << "| Rate travel before | Text before | Key | Travel after | Text after (dial = screen reader) |\n|---|---|---|---|---|\n";

    for (const auto start : starts)
        for (const auto& [k, name] : keys)
        {
            setNormalised ("rate", start);
            rate.grabKeyboardFocus();
            const auto before = rate.getValueText();
            ASSERT_TRUE (press (k)) << name;

            const auto after = rate.getValueText();
            const auto travel = rate.getTravel();
            const auto what = juce::String (name) + " from " + juce::String (start);
            EXPECT_EQ (reader.getCurrentValueAsString(), after) << what;

            const auto down = k.getKeyCode() == K::leftKey || k.getKeyCode() == K::downKey || k.getKeyCode() == K::pageDownKey;
            if (travel == 0.0 || travel == 1.0)
            {
                // The end of the range ends the move, whatever it reads.
                EXPECT_EQ (travel, down ? 0.0 : 1.0) << what;
            }
            else
            {
                EXPECT_NE (after, before) << what;

                // Whole steps of the key's own, and one fewer would still read as before.
                const auto step = k.getKeyCode() == K::pageUpKey || k.getKeyCode() == K::pageDownKey
                                      ? MySlider::largeTravelStep
                                      : (k.getModifiers().isShiftDown() ? MySlider::fineTravelStep : MySlider::travelStep);
                const auto steps = std::round (std::abs (travel - start) / step);
                EXPECT_NEAR (std::abs (travel - start), steps * step, 1.0e-5) << what << ": whole steps";
                if (steps > 1.0)
                    EXPECT_EQ (rate.textForValue (rate.valueAtTravel (travel + (down ? step : -step))), before) << what;
            }

            table << "| " << start << " | " << before << " | " << name << " | " << std::setprecision (4) << travel
                  << " | " << after << " |\n";
        }

    std::cout << table.str();
}

namespace
{
// The next value at or halfway between two last digits of
// formatParameterValue's text, as near as a float comes to it.
float nextHalfDigit (float value)
{
    const auto size = std::abs (value);
    const auto half = size < 10.0f ? 0.005 : size < 100.0f ? 0.05
                                         : size < 1000.0f  ? 0.5
                                         : size < 10000.0f ? 5.0
                                                           : 50.0;
    return (float) (std::round (((double) value + half) / half) * half);
}
} // namespace

// What a screen reader reads is the dial's own text at every value, also
// where the host's text, which goes through the normalised value and back,
// rounds the other way; the host's text stays the host's.
TEST_F (EditorOnScreen, ScreenReaderReadsWhatEveryDialShowsAtEveryValue)
{
    const std::pair<const char*, MyDialTarvoB*> dials[] = {
        { "rate", &editor->getRateDial() },
        { "depth", &editor->getDepthDial() },
        { "dryWet", &editor->getDryWetDial() },
        { "volume", &editor->getVolumeDial() },
    };

    for (const auto& [id, dial] : dials)
    {
        auto& reader = *dial->getAccessibilityHandler()->getValueInterface();
        auto& param = parameter (id);
        int hostDiffers = 0;
        juce::String example;

        // Every value at and halfway between two last digits of the text (the
        // rounding boundaries), in the parameter's units, set by the host and
        // set by the dial as a key or a typed value does; then the host holds
        // the value the normalised one gives back, a hair away from the dial's.
        const auto range = param.getNormalisableRange();
        int values = 0;
        for (auto value = range.start; value <= range.end; value = nextHalfDigit (value))
            for (const bool fromDial : { false, true })
            {
                if (fromDial)
                    dial->setValueAsGesture (value);
                else
                    setNormalised (id, param.convertTo0to1 (value));
                ++values;

                const auto shown = dial->getValueText();
                ASSERT_EQ (reader.getCurrentValueAsString(), shown) << id << " at " << value;
                EXPECT_EQ (shown, dynamic_cast<const ValueTextParameter&> (param).getTextForValue ((float) dial->getValue()))
                    << "the dial still shows its parameter's text for its value";

                if (param.getCurrentValueAsText() != shown && ++hostDiffers <= 3)
                    example += shown + " shown, " + param.getCurrentValueAsText() + " in the host; ";
            }

        std::cout << id << ": the screen reader reads what the dial shows at all " << values << " values; the host's text differs at "
                  << hostDiffers << (hostDiffers > 0 ? " (" + example + "...)" : juce::String()) << "\n";
        if (juce::String (id) == "rate")
            EXPECT_GT (hostDiffers, 0) << "the case this guards: the host rounds some Rate values the other way";
    }
}

// A window that keeps the keyboard focus itself when activated, as the
// Standalone's does, and one that hands it to none of its components, as a
// plug-in wrapper's does: Tab enters the panel at its first control and
// Shift-Tab at its last, with the outline.
TEST (EditorInAWindow, TabAndShiftTabEnterThePanelFromTheWindowsFocus)
{
    struct FocusKeepingWindow : public juce::TopLevelWindow
    {
        FocusKeepingWindow() : juce::TopLevelWindow ("Standalone", true) {}
    };

    for (const bool windowKeepsFocus : { true, false })
        for (const bool backwards : { false, true })
        {
            SCOPED_TRACE (juce::String (windowKeepsFocus ? "the window keeps the focus" : "nothing has the focus")
                          + (backwards ? ", Shift-Tab" : ", Tab"));
            VeltranoAudioProcessor processor;
            std::unique_ptr<juce::Component> window;
            if (windowKeepsFocus)
                window = std::make_unique<FocusKeepingWindow>();
            else
                window = std::make_unique<juce::Component>();

            VeltranoAudioProcessorEditor editor (processor, processor.getValueTreeState());
            window->setSize (editor.getWidth(), editor.getHeight() + 30);
            window->addAndMakeVisible (editor);
            editor.setTopLeftPosition (0, 30);
            window->addToDesktop (0);
            window->setVisible (true);

            ASSERT_TRUE (focusFromPlatform (*window));
            const auto* focused = juce::Component::getCurrentlyFocusedComponent();
            EXPECT_EQ (focused, windowKeepsFocus ? window.get() : nullptr) << "where the activated window put its focus";

            // Ctrl-Tab stays the host's.
            pressOn (*window, key (juce::KeyPress::tabKey, ctrl));
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), focused);

            ASSERT_TRUE (pressOn (*window, key (juce::KeyPress::tabKey, backwards ? shift : juce::ModifierKeys())));
            if (backwards)
            {
                EXPECT_TRUE (editor.getVolumeDial().hasKeyboardFocus (false));
                EXPECT_TRUE (editor.getVolumeDial().showsFocusCue());
            }
            else
            {
                EXPECT_TRUE (editor.getHeader().hasKeyboardFocus (false));
                EXPECT_TRUE (editor.getHeader().showsFocusCue());
            }

            // From there on Tab walks the panel as ever.
            ASSERT_TRUE (pressOn (*window, key (juce::KeyPress::tabKey)));
            EXPECT_TRUE ((backwards ? (juce::Component&) editor.getHeader() : editor.getShapeSelector()).hasKeyboardFocus (false));

            window->removeFromDesktop();
        }
}

// A host's window whose own control has the focus keeps Tab for itself.
TEST (EditorInAWindow, TabLeavesAFocusedHostControlToTheHost)
{
    VeltranoAudioProcessor processor;
    juce::Component window;
    juce::TextButton hostButton ("Host button");
    VeltranoAudioProcessorEditor editor (processor, processor.getValueTreeState());
    window.setSize (editor.getWidth(), editor.getHeight() + 30);
    window.addAndMakeVisible (hostButton);
    hostButton.setBounds (0, 0, 100, 30);
    window.addAndMakeVisible (editor);
    editor.setTopLeftPosition (0, 30);
    window.addToDesktop (0);
    window.setVisible (true);

    ASSERT_TRUE (focusFromPlatform (window));
    ASSERT_TRUE (hostButton.hasKeyboardFocus (false)) << "the host's own first control";
    pressOn (window, key (juce::KeyPress::tabKey));
    EXPECT_FALSE (editor.hasKeyboardFocus (true)) << "the host's Tab order, not the panel's entry";

    window.removeFromDesktop();
}
