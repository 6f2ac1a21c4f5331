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

VeltranoAudioProcessorEditor::Control VeltranoAudioProcessorEditor::headerRow (MyHeaderTarvoB2& component,
                                                                               juce::Rectangle<int> bounds,
                                                                               const char* title,
                                                                               const char* description)
{
    return { component, bounds, nullptr, nullptr, nullptr, nullptr, title, description, Help::nameAndVersion, 0.0f };
}

VeltranoAudioProcessorEditor::Control VeltranoAudioProcessorEditor::selectorRow (MyMultiButtonSlider& component,
                                                                                 const char* parameterId,
                                                                                 juce::Rectangle<int> bounds,
                                                                                 const char* description)
{
    return { component, bounds, &component, &component, nullptr, parameterId, nullptr, description, Help::choices, 0.0f };
}

VeltranoAudioProcessorEditor::Control VeltranoAudioProcessorEditor::dialRow (MyDialTarvoB& component,
                                                                             const char* parameterId,
                                                                             float radius,
                                                                             juce::Rectangle<int> bounds,
                                                                             const char* description)
{
    return { component, bounds, &component, nullptr, &component, parameterId, nullptr, description, Help::travelSteps, radius };
}

VeltranoAudioProcessorEditor::Control VeltranoAudioProcessorEditor::decorationRow (juce::Component& component,
                                                                                   juce::Rectangle<int> bounds)
{
    return { component, bounds, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Help::none, 0.0f };
}

VeltranoAudioProcessorEditor::VeltranoAudioProcessorEditor (VeltranoAudioProcessor& p,
                                                            juce::AudioProcessorValueTreeState& vts)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      valueTreeState (vts),
      // clang-format off
      controls { {
          headerRow (header, { 0, 0, editorWidth, 25 }, "Name and version", "Shows the device name or the version"),
          selectorRow (shapeSelector, ParameterIds::shape, { 21, 51, 40, 37 }, "Vibrato waveform"),
          dialRow (rateDial, ParameterIds::rate, 18.0f, { 76, 37, 50, 66 }, "Vibrato speed"),
          dialRow (depthDial, ParameterIds::depth, 18.0f, { 138, 37, 50, 66 }, "Pitch sweep depth"),
          decorationRow (leftLine, { 197, 31, 1, 78 }),
          dialRow (dryWetDial, ParameterIds::dryWet, 15.0f, { 207, 43, 50, 60 }, "Share of the vibrato in the output"),
          decorationRow (rightLine, { 266, 31, 1, 78 }),
          dialRow (volumeDial, ParameterIds::volume, 15.0f, { 276, 43, 50, 60 }, "Output level"),
      } }
// clang-format on
{
    // Children exist already, so the layout is in place before anything shows.
    setSize (editorWidth, editorHeight);

    for (const auto& control : controls)
        addAndMakeVisible (control.component);

    mainFont = makeEmbeddedFont().withPointHeight (12.0f);

    header.setFont (mainFont.withPointHeight (15.0f));
    header.setDeviceName ("Vibrato");

    for (const auto& control : controls)
    {
        if (auto* valueControl = control.valueControl)
        {
            attachments.push_back (std::make_unique<Attachment> (valueTreeState, control.parameterId, *valueControl));
            valueControl->setPalette (colours);
            valueControl->setFont (mainFont);
        }

        // Range and skew came with the attachment; name, number and unit come
        // from the parameter too, so a dial reads as a host lists the
        // parameter. A range either side of zero (Volume's) is bipolar: its
        // arc grows from zero, at the top of the sweep.
        if (auto* dial = control.dial)
        {
            const auto& parameter = dynamic_cast<const ValueTextParameter&> (parameterOf (control));
            const auto& range = parameter.getNormalisableRange();
            dial->setName (parameter.getName (maxNameLength));
            dial->setValueText ([&parameter] (float value) { return parameter.getTextForValue (value); });
            dial->setRadius (control.dialRadius);
            dial->arcOrigin = range.start < 0.0f && range.end > 0.0f ? range.convertTo0to1 (0.0f) : 0.0f;
        }

        if (auto* selector = control.selector)
            for (const auto& label : getChoiceLabels (parameterOf (control)))
                selector->addLabel (label);
    }

    shapeSelector.setIcon (1, sineIcon);
    shapeSelector.setIcon (2, squareIcon);

    leftLine.setLineColour (colours[1]);
    rightLine.setLineColour (colours[1]);

    describeControlsForAssistiveTechnology();

    startTimer (repaintIntervalMs);
}

const juce::RangedAudioParameter& VeltranoAudioProcessorEditor::parameterOf (const Control& control) const
{
    return *valueTreeState.getParameter (control.parameterId);
}

juce::String VeltranoAudioProcessorEditor::helpText (const Control& control) const
{
    switch (control.help)
    {
        case Help::none: break;
        case Help::nameAndVersion: return "Space or Return switches between name and version";
        case Help::choices: return "Arrows choose " + getChoiceLabels (parameterOf (control)).joinIntoString (" or ");
        case Help::travelSteps: return MySlider::describeTravelKeys();
    }

    return {};
}

void VeltranoAudioProcessorEditor::describeControlsForAssistiveTechnology()
{
    // Tab cycles through the panel's own controls, and a screen reader finds
    // them as children of the panel wherever the host embeds it.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle (JucePlugin_Name);
    setDescription ("Stereo vibrato");

    // A click anywhere in the panel leaves the host's keyboard focus where it
    // is: the panel's controls want focus now, and the framework would
    // otherwise hand it to the first of them on a click on the background.
    setMouseClickGrabsKeyboardFocus (false);

    // Reading order rather than the framework's top-then-left sorting, which
    // would put the selector, lower than the dials, last.
    int order = 0;

    for (const auto& control : controls)
    {
        auto& component = control.component;

        if (control.description == nullptr)
        {
            component.setAccessible (false);
            component.setMouseClickGrabsKeyboardFocus (false);
            continue;
        }

        component.setExplicitFocusOrder (++order);
        component.setTitle (control.title != nullptr ? juce::String (control.title)
                                                     : parameterOf (control).getName (maxNameLength));
        component.setDescription (control.description);
        component.setHelpText (helpText (control));
    }
}

// A press on the background hides the outline, as a press on a control does.
void VeltranoAudioProcessorEditor::mouseDown (const juce::MouseEvent&)
{
    header.hideFocusCue();
    for (const auto& control : controls)
        if (control.valueControl != nullptr)
            control.valueControl->hideFocusCue();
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

    for (const auto& control : controls)
        if (control.valueControl != nullptr && control.valueControl->showsFocusCue())
            draw (control.component.getBounds().toFloat().expanded (2.5f));
}

void VeltranoAudioProcessorEditor::resized()
{
    for (const auto& control : controls)
        control.component.setBounds (control.bounds);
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
