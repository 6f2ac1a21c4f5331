#include "editor/VeltranoAudioProcessorEditor.h"

#include "editor/EmbeddedFont.h"
#include "processor/ParameterIds.h"
#include "processor/ValueTextParameter.h"
#include "processor/VeltranoAudioProcessor.h"

namespace
{
// A stepped parameter's value text at each step of its range: a selector's
// cells. (A float parameter reports no steps to hosts, so its range says.)
juce::StringArray getChoiceLabels (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    jassert (range.interval > 0.0f);

    juce::StringArray labels;
    for (int step = 0; range.start + (float) step * range.interval <= range.end; ++step)
        labels.add (parameter.getText (parameter.convertTo0to1 (range.start + (float) step * range.interval), 0));

    return labels;
}
} // namespace

VeltranoAudioProcessorEditor::VeltranoAudioProcessorEditor (VeltranoAudioProcessor& p,
                                                            juce::AudioProcessorValueTreeState& vts)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      valueTreeState (vts)
{
    // Children exist already, so the layout is in place before anything shows.
    setSize (editorWidth, editorHeight);

    addAndMakeVisible (header);
    addAndMakeVisible (rateDial);
    addAndMakeVisible (depthDial);
    addAndMakeVisible (dryWetDial);
    addAndMakeVisible (volumeDial);
    addAndMakeVisible (shapeSelector);
    addAndMakeVisible (leftLine);
    addAndMakeVisible (rightLine);

    shapeAttachment = std::make_unique<Attachment> (valueTreeState, ParameterIds::shape, shapeSelector);
    rateAttachment = std::make_unique<Attachment> (valueTreeState, ParameterIds::rate, rateDial);
    depthAttachment = std::make_unique<Attachment> (valueTreeState, ParameterIds::depth, depthDial);
    dryWetAttachment = std::make_unique<Attachment> (valueTreeState, ParameterIds::dryWet, dryWetDial);
    volumeAttachment = std::make_unique<Attachment> (valueTreeState, ParameterIds::volume, volumeDial);

    mainFont = makeEmbeddedFont().withPointHeight (12.0f);

    header.setFont (mainFont.withPointHeight (15.0f));
    header.setDeviceName ("Vibrato");

    for (auto* dial : { &rateDial, &depthDial, &dryWetDial, &volumeDial })
        dial->setPalette (colours);

    for (auto* dial : { &rateDial, &depthDial, &dryWetDial, &volumeDial })
        dial->setFont (mainFont);

    // Range and skew came with the attachments; name, number and unit come
    // from the parameters too, so a dial reads as a host lists the parameter.
    const std::pair<MyDialTarvoB*, const char*> dialParameters[] = {
        { &rateDial, ParameterIds::rate },
        { &depthDial, ParameterIds::depth },
        { &dryWetDial, ParameterIds::dryWet },
        { &volumeDial, ParameterIds::volume },
    };

    for (const auto& [dial, id] : dialParameters)
    {
        const auto& parameter = dynamic_cast<const ValueTextParameter&> (*valueTreeState.getParameter (id));
        dial->setName (parameter.getName (maxNameLength));
        dial->setValueText ([&parameter] (float value) { return parameter.getTextForValue (value); });
    }

    // Volume is bipolar: its arc grows from 0 dB at the top of the sweep.
    volumeDial.arcOrigin = 0.5f;

    rateDial.setRadius (18.0f);
    depthDial.setRadius (18.0f);
    dryWetDial.setRadius (15.0f);
    volumeDial.setRadius (15.0f);

    shapeSelector.setPalette (colours);
    shapeSelector.setFont (mainFont);
    for (const auto& label : getChoiceLabels (*valueTreeState.getParameter (ParameterIds::shape)))
        shapeSelector.addLabel (label);
    shapeSelector.setIcon (1, sineIcon);
    shapeSelector.setIcon (2, squareIcon);

    leftLine.setLineColour (colours[1]);
    rightLine.setLineColour (colours[1]);

    describeControlsForAssistiveTechnology();

    startTimer (repaintIntervalMs);
}

void VeltranoAudioProcessorEditor::describeControlsForAssistiveTechnology()
{
    // Tab cycles through the panel's own controls, and a screen reader finds
    // them as children of the panel wherever the host embeds it.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle (JucePlugin_Name);
    setDescription ("Stereo vibrato");

    // Reading order rather than the framework's top-then-left sorting, which
    // would put the selector, lower than the dials, last.
    int order = 0;
    for (auto* control : getControlsInFocusOrder())
        control->setExplicitFocusOrder (++order);

    header.setTitle ("Name and version");
    header.setDescription ("Shows the device name or the version");
    header.setHelpText ("Space or Return switches between name and version");

    const auto& shape = *valueTreeState.getParameter (ParameterIds::shape);
    shapeSelector.setTitle (shape.getName (maxNameLength));
    shapeSelector.setDescription ("Vibrato waveform");
    shapeSelector.setHelpText ("Arrows choose " + getChoiceLabels (shape).joinIntoString (" or "));

    const std::pair<MyDialTarvoB*, const char*> dials[] = {
        { &rateDial, "Vibrato speed" },
        { &depthDial, "Pitch sweep depth" },
        { &dryWetDial, "Share of the vibrato in the output" },
        { &volumeDial, "Output level" },
    };

    for (const auto& [dial, description] : dials)
    {
        dial->setTitle (dial->getName());
        dial->setDescription (description);
        dial->setHelpText ("Arrows move by 1 %, with Shift by 0.1 %, Page Up and Page Down by 10 %, "
                           "each at least to the next value shown; Home and End go to the ends, Delete to the default");
    }

    // The separators are decoration.
    leftLine.setAccessible (false);
    rightLine.setAccessible (false);

    // A click anywhere in the panel leaves the host's keyboard focus where it
    // is: the panel's controls want focus now, and the framework would
    // otherwise hand it to the first of them on a click on the background.
    setMouseClickGrabsKeyboardFocus (false);
    leftLine.setMouseClickGrabsKeyboardFocus (false);
    rightLine.setMouseClickGrabsKeyboardFocus (false);
}

// A press on the background hides the outline, as a press on a control does.
void VeltranoAudioProcessorEditor::mouseDown (const juce::MouseEvent&)
{
    header.hideFocusCue();
    for (auto* control : getValueControls())
        control->hideFocusCue();
}

std::array<MySlider*, 5> VeltranoAudioProcessorEditor::getValueControls()
{
    return { &shapeSelector, &rateDial, &depthDial, &dryWetDial, &volumeDial };
}

std::vector<juce::Component*> VeltranoAudioProcessorEditor::getControlsInFocusOrder()
{
    return { &header, &shapeSelector, &rateDial, &depthDial, &dryWetDial, &volumeDial };
}

VeltranoAudioProcessorEditor::~VeltranoAudioProcessorEditor() = default;

void VeltranoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setColour (colours[0]);
    g.fillRect (g.getClipBounds());
}

// The outline of a control focused from the keyboard: one pixel in the
// accent orange, two pixels clear of the control so that none of its own
// pixels change, and inside the header, which has no margin around it. It
// follows focus at the next periodic repaint.
void VeltranoAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const auto draw = [&g, this] (juce::Rectangle<float> outline) {
        g.setColour (colours[13]);
        g.drawRoundedRectangle (outline, 3.0f, 1.0f);
    };

    if (header.showsFocusCue())
        draw (header.getBounds().toFloat().reduced (2.5f));

    for (auto* control : getValueControls())
        if (control->showsFocusCue())
            draw (control->getBounds().toFloat().expanded (2.5f));
}

void VeltranoAudioProcessorEditor::resized()
{
    header.setBounds (0, 0, getWidth(), 25);
    shapeSelector.setBounds (21, 51, 40, 37);
    rateDial.setBounds (shapeSelector.getRight() + 15, 37, 50, 66);
    depthDial.setBounds (rateDial.getRight() + 12, 37, 50, 66);
    leftLine.setBounds (depthDial.getRight() + 9, 31, 1, 78);
    dryWetDial.setBounds (leftLine.getRight() + 9, 43, 50, 60);
    rightLine.setBounds (dryWetDial.getRight() + 9, 31, 1, 78);
    volumeDial.setBounds (rightLine.getRight() + 9, 43, 50, 60);
}

// Tab reaches the controls from whichever window the host puts the panel in.
void VeltranoAudioProcessorEditor::parentHierarchyChanged()
{
    keyboardEntry.followWindow();
}

// The header applies its version toggle only when painted, so the periodic
// repaint is what makes a click on it visible.
void VeltranoAudioProcessorEditor::timerCallback()
{
    repaint();
}
