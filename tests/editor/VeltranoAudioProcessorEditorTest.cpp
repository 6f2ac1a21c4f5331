/*
 * Exercises the whole editor against a real processor: layout, painting, fonts, mouse input, host
 * automation, repeated opening and closing, and the text shown for parameters. Tests change a
 * parameter through the value tree or send mouse events to a control, then read the other side or
 * render the editor to an image. A change made on the test's own thread shows in the controls at
 * once, while one from another thread, or one that waits for the editor's timer, needs messages
 * pumped first. Pixel probes use editor coordinates and so depend on the layout table.
 */
#include "EditorTestSupport.h"

#include "editor/EmbeddedFont.h"
#include "editor/VeltranoAudioProcessorEditor.h"
#include "processor/VeltranoAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
using editor_test::isClose;

// Gives each test a fresh processor with an open editor. The processor is declared first because
// the editor refers to it: members are destroyed in reverse order, so the editor goes first. The
// editor is held by pointer so that a test can close and reopen it while the processor lives on.
struct EditorFixture : public ::testing::Test
{
    // Takes the host's 0..1 scale, whereas valueOf returns the parameter's own units: setting
    // depth to 0.25 reads back as 25.
    void setNormalised (const char* id, float normalised)
    {
        processor.getValueTreeState().getParameter (id)->setValueNotifyingHost (normalised);
    }

    float valueOf (const char* id)
    {
        return processor.getValueTreeState().getRawParameterValue (id)->load();
    }

    VeltranoAudioProcessor processor;
    std::unique_ptr<VeltranoAudioProcessorEditor> editor =
        std::make_unique<VeltranoAudioProcessorEditor> (processor, processor.getValueTreeState());
};

TEST_F (EditorFixture, FixedSizeWithTheChildrenWhereTheLayoutPutsThem)
{
    EXPECT_EQ (editor->getWidth(), 335);
    EXPECT_EQ (editor->getHeight(), 115);
    EXPECT_FALSE (editor->isResizable());

    struct Placement
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // Bounds are relative to the parent, so the table holds only for direct children of the
    // editor, which the loop checks as well.
    const Placement table[] = {
        { &editor->getHeader(), { 0, 0, 335, 25 } },
        { &editor->getShapeSelector(), { 21, 51, 40, 37 } },
        { &editor->getRateDial(), { 76, 37, 50, 66 } },
        { &editor->getDepthDial(), { 138, 37, 50, 66 } },
        { &editor->getLeftLine(), { 197, 31, 1, 78 } },
        { &editor->getDryWetDial(), { 207, 43, 50, 60 } },
        { &editor->getRightLine(), { 266, 31, 1, 78 } },
        { &editor->getVolumeDial(), { 276, 43, 50, 60 } },
    };

    for (const auto& p : table)
    {
        EXPECT_EQ (p.child->getBounds(), p.bounds) << p.child->getName();
        EXPECT_EQ (p.child->getParentComponent(), editor.get());
        EXPECT_TRUE (p.child->isVisible());
    }

    EXPECT_EQ (editor->getTimerInterval(), 50);
}

TEST_F (EditorFixture, ControlsShowTheParameterValuesFromTheStart)
{
    EXPECT_EQ (editor->getRateDial().getName(), "Rate");
    // The expected value is the float 0.1f widened to double, because the parameter stores floats.
    // The double 0.1 differs from it by more than this comparison allows.
    EXPECT_DOUBLE_EQ (editor->getRateDial().getValue(), 0.1f);
    EXPECT_DOUBLE_EQ (editor->getDryWetDial().getValue(), 100.0);
    EXPECT_DOUBLE_EQ (editor->getVolumeDial().getValue(), 0.0);
    EXPECT_DOUBLE_EQ (editor->getShapeSelector().getValue(), 0.0);

    // Reopening shows values set while the window was closed.
    editor.reset();
    // Set while no editor exists, so the new one has to read the value from the parameter when it
    // is built, as no change will be announced to it.
    setNormalised ("depth", 0.25f);
    editor = std::make_unique<VeltranoAudioProcessorEditor> (processor, processor.getValueTreeState());
    EXPECT_NEAR (editor->getDepthDial().getValue(), 25.0, 1.0e-4);
}

TEST_F (EditorFixture, PaintsBackgroundHeaderLinesAndSelectedCell)
{
    struct Probe
    {
        const char* what;
        int x, y;
        juce::uint32 argb;
    };

    // Renders anew on each call, so the second set of probes sees the editor after the shape has
    // changed.
    const auto check = [this] (std::initializer_list<Probe> probes) {
        const auto image = editor_test::render (*editor);
        for (const auto& p : probes)
            EXPECT_TRUE (isClose (image.getPixelAt (p.x, p.y), juce::Colour (p.argb), 2))
                << p.what << ": " << image.getPixelAt (p.x, p.y).toString();
    };

    // The selector sits at (21, 51), so the cell probes (41, 53) and (41, 72) are its local points
    // (20, 2) and (20, 21), one in each cell. The probe at x = 198 is the first column past the
    // left line, which is one pixel wide.
    check ({ { "window background", 5, 60, 0xff2d2d2d },
             { "window background, bottom right", 333, 113, 0xff2d2d2d },
             { "header band", 200, 3, 0xff1e1e1e },
             { "header band, bottom row", 170, 24, 0xff1e1e1e },
             { "left line", 197, 70, 0xff1e1e1e },
             { "right line", 266, 70, 0xff1e1e1e },
             { "beside a line", 198, 70, 0xff2d2d2d },
             { "Sine cell selected", 41, 53, 0xffe67300 },
             { "Square cell not selected", 41, 72, 0xff555555 },
             { "Rate track, lower right", 116, 79, 0xff555555 } });

    setNormalised ("shape", 1.0f);
    check ({ { "Sine cell not selected", 41, 53, 0xff555555 }, { "Square cell selected", 41, 72, 0xffe67300 } });
}

TEST_F (EditorFixture, TextIsInTheEmbeddedTypeface)
{
    const auto embeddedName = makeEmbeddedFont().getTypefaceName();
    const juce::Font fallback ("Arial", 12.0f, juce::Font::plain);
    // Asks for the typeface the system really loaded for the fallback. If that were the embedded
    // one, the image comparison at the end could not tell them apart, so the test stops here.
    ASSERT_NE (embeddedName, fallback.getTypefacePtr()->getName()) << "the test cannot tell the fonts apart";

    EXPECT_EQ (editor->getMainFont().getTypefaceName(), embeddedName);
    EXPECT_EQ (editor->getRateDial().getFont().getTypefaceName(), embeddedName);
    EXPECT_EQ (editor->getShapeSelector().getFont().getTypefaceName(), embeddedName);
    EXPECT_EQ (editor->getHeader().getLabel().getFont().getTypefaceName(), embeddedName);
    EXPECT_NEAR (editor->getHeader().getLabel().getFont().getHeight(),
                 editor->getMainFont().getHeight() * 15.0f / 12.0f, 0.01f);

    // What is on screen: the Rate caption drawn with the embedded font, not
    // with the fallback.
    const auto drawCaption = [] (const juce::Font& font) {
        // The 50 x 11 image matches the top strip of the Rate dial, which is 50 wide. It starts
        // out transparent, like the dial rendered on its own, so the pixels can be compared
        // exactly.
        juce::Image image (juce::Image::ARGB, 50, 11, true);
        juce::Graphics g (image);
        g.setFont (font);
        g.setColour (juce::Colour (0xffcdcdcd));
        g.drawText ("Rate", juce::Rectangle<float> (0.0f, 0.0f, 50.0f, 11.0f), juce::Justification::centred, true);
        return image;
    };

    // Compares only the top 11 rows, as the dial's image goes on below the caption.
    const auto sameRow = [] (const juce::Image& dial, const juce::Image& reference) {
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 50; ++x)
                if (dial.getPixelAt (x, y) != reference.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto dialImage = editor_test::render (editor->getRateDial());
    EXPECT_TRUE (sameRow (dialImage, drawCaption (editor->getMainFont())));
    EXPECT_FALSE (sameRow (dialImage, drawCaption (fallback)));
}

TEST_F (EditorFixture, DoubleClickReturnsADialToItsDefault)
{
    auto& dial = editor->getDryWetDial();
    const juce::Point<float> down { 25.0f, 30.0f };
    dial.mouseDown (editor_test::mouseEvent (dial, down, down));
    // Starting at the default of 100, 45 pixels downwards take the value to 50. The double click
    // then has a change to undo.
    dial.mouseDrag (editor_test::mouseEvent (dial, down.translated (0.0f, 45.0f), down));
    dial.mouseUp (editor_test::mouseEvent (dial, down.translated (0.0f, 45.0f), down));
    ASSERT_NEAR (valueOf ("dryWet"), 50.0f, 1.0e-3f) << "the drag moves the parameter";

    dial.mouseDoubleClick (editor_test::mouseEvent (dial, down, down, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_FLOAT_EQ (valueOf ("dryWet"), 100.0f);
}

TEST_F (EditorFixture, ClickInTheSelectorPicksTheCellUnderTheMouse)
{
    struct Case
    {
        float y;
        float expectedShape;
    };
    auto& selector = editor->getShapeSelector();

    // The cases alternate between the cells and the shape starts at 0, so each click has to change
    // the value: one that did nothing would fail at once.
    for (const auto& c : { Case { 28.0f, 1.0f }, Case { 9.0f, 0.0f }, Case { 30.0f, 1.0f }, Case { 5.0f, 0.0f } })
    {
        const juce::Point<float> at { 20.0f, c.y };
        selector.mouseDown (editor_test::mouseEvent (selector, at, at));
        selector.mouseUp (editor_test::mouseEvent (selector, at, at));
        EXPECT_EQ (valueOf ("shape"), c.expectedShape) << "click at y = " << c.y;
    }
}

TEST_F (EditorFixture, HostAutomationMovesTheDial)
{
    // Hosts may automate from any thread; the attachment brings the change
    // to the message thread.
    std::thread host ([this] { setNormalised ("rate", 0.2507f); });
    host.join();

    auto& dial = editor->getRateDial();
    // The dial starts at 0.1 and is headed for about 10, so passing 1.0 shows that the change has
    // arrived. Joining the thread is not enough, since the dial follows only once messages are
    // handled.
    ASSERT_TRUE (editor_test::pumpMessagesUntil ([&] { return dial.getValue() > 1.0; }));
    EXPECT_NEAR (dial.getValue(), 10.0, 0.05);
    // The pointer sweeps from -150 to 150 degrees: -150 + 300 x 0.2507 = -74.79.
    EXPECT_NEAR (dial.getPointerAngle() * 180.0f / juce::MathConstants<float>::pi, -74.8f, 0.2f);
}

TEST_F (EditorFixture, HeaderClickShowsTheVersionAtTheNextRepaint)
{
    using editor_test::clickAt;
    auto& header = editor->getHeader();
    const auto& label = header.getLabel();

    // On screen, so that only the editor's own timer repaints it.
    editor->addToDesktop (0);
    editor->setVisible (true);
    // The clicks below are aimed relative to the label, so it must have its bounds first.
    ASSERT_TRUE (editor_test::pumpMessagesUntil ([&] { return ! label.getBounds().isEmpty(); }));
    ASSERT_EQ (label.getText(), "Vibrato");

    clickAt (*editor, { 200.0f, 12.0f }); // bar, right of the label
    EXPECT_EQ (label.getText(), "Vibrato") << "the press itself only flips a flag";
    EXPECT_TRUE (editor_test::pumpMessagesUntil ([&] { return label.getText() == "Ver. 3.0.2"; }));

    clickAt (*editor, { 40.0f, 12.0f }); // on the label
    EXPECT_TRUE (editor_test::pumpMessagesUntil ([&] { return label.getText() == "Vibrato"; }));

    clickAt (*editor, { 300.0f, 11.0f }); // on the logo, which keeps its presses
    // The flag was already off after the second click, so a logo press that reached the header
    // would turn it on.
    EXPECT_FALSE (header.isShowingVersion());

    editor->removeFromDesktop();
}

TEST (EditorLifetime, OpeningAndClosingAThousandTimesLeavesNothingBehind)
{
    VeltranoAudioProcessor processor;
    auto& state = processor.getValueTreeState();
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();

    for (int i = 0; i < 1000; ++i)
    {
        VeltranoAudioProcessorEditor editor (processor, state);
        // Ten of the thousand editors also get a real window and are painted. They are destroyed
        // while still on the desktop, so their destruction has to take the window away for the
        // count below to match.
        if (i % 100 == 0)
        {
            editor.addToDesktop (0);
            editor_test::render (editor);
        }
        // Changes a parameter while the editor is open, so its listeners are in use before it
        // closes.
        state.getParameter ("volume")->setValueNotifyingHost ((float) (i % 10) / 10.0f);
    }

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);

    // A listener left behind by a closed editor would be called here.
    for (auto* id : { "shape", "rate", "depth", "dryWet", "volume" })
        state.getParameter (id)->setValueNotifyingHost (0.75f);

    EXPECT_FLOAT_EQ (state.getRawParameterValue ("depth")->load(), 75.0f);
}

// Writes the editor's picture: to the path in VELTRANO_EDITOR_SCREENSHOT when
// set (that is how the documentation picture is made), else to a temporary file.
TEST_F (EditorFixture, ScreenshotIsTheEditorAsShown)
{
    setNormalised ("rate", 0.2507f);
    setNormalised ("depth", 0.4f);
    setNormalised ("dryWet", 0.8f);
    setNormalised ("volume", 0.5f);

    const auto image = editor_test::render (*editor);

    const auto* requested = std::getenv ("VELTRANO_EDITOR_SCREENSHOT");
    // Deletes its file when the test ends, whereas a picture written to the requested path stays.
    const juce::TemporaryFile temporary (".png");
    const auto file = requested != nullptr ? juce::File (requested) : temporary.getFile();
    // JUCE's output stream appends to an existing file, so an old picture has to go first.
    file.deleteFile();

    {
        // The inner scope closes the stream, so the whole picture is on disk before it is loaded
        // again.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (reloaded.getWidth(), 335);
    ASSERT_EQ (reloaded.getHeight(), 115);
    // PNG is lossless, so these colours must match exactly. The shape was left at its default,
    // which makes the Sine cell the highlighted one.
    EXPECT_EQ (reloaded.getPixelAt (41, 53).getARGB(), 0xffe67300u);
    EXPECT_EQ (reloaded.getPixelAt (5, 60).getARGB(), 0xff2d2d2du);
}
// The controls read as a host lists the parameters: their names, the Shape
// labels, each dial's text as the host's text for the normalised value it
// set (also where a round trip of the value through 0..1 would change the
// rate's text by a digit) and the pointer at that normalised value, through
// the parameter's own skew.
TEST_F (EditorFixture, ControlsTakeNamesLabelsTextsAndCurvesFromTheParameters)
{
    auto& state = processor.getValueTreeState();
    const std::pair<MyDialTarvoB*, const char*> dials[] = {
        { &editor->getRateDial(), "rate" },
        { &editor->getDepthDial(), "depth" },
        { &editor->getDryWetDial(), "dryWet" },
        { &editor->getVolumeDial(), "volume" },
    };
    const float sweepHalfAngle = 150.0f * juce::MathConstants<float>::pi / 180.0f;

    for (const auto& [dial, id] : dials)
    {
        const auto& parameter = *state.getParameter (id);
        EXPECT_EQ (dial->getName(), parameter.getName (100));

        for (const float normalised : { 0.0f, 0.0852399915f, 0.0944089442f, 0.3f, 0.625f, 1.0f })
        {
            setNormalised (id, normalised);
            EXPECT_EQ (dial->getValueText(), parameter.getText (normalised, 0)) << id << " at " << normalised;
            // Turns the angle back into a 0..1 sweep: -150 degrees gives 0, and 37.5 degrees gives
            // (37.5 + 150) / 300 = 0.625.
            const float sweep = (dial->getPointerAngle() + sweepHalfAngle) / (2.0f * sweepHalfAngle);
            EXPECT_NEAR (sweep, normalised, 1.0e-5f) << id << " at " << normalised;
        }
    }

    auto& selector = editor->getShapeSelector();
    EXPECT_EQ (selector.getTitle(), "Shape");
    EXPECT_EQ (selector.getHelpText(), "Arrows choose Sine or Square");

    for (const float normalised : { 0.0f, 1.0f })
    {
        setNormalised ("shape", normalised);
        const auto hostText = state.getParameter ("shape")->getCurrentValueAsText();
        // Positions count from 1, so the host's text Sine must go with the first cell and its
        // other text with the second.
        EXPECT_EQ (selector.positionForValue ((float) selector.getValue()), hostText == "Sine" ? 1 : 2) << hostText;
    }
}
} // namespace
