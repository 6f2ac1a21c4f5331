#include "editor/VeltranoAudioProcessorEditor.h"

#include "editor/EmbeddedFont.h"
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"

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

    rateDial.setName ("Rate");
    depthDial.setName ("Depth");
    dryWetDial.setName ("Dry/Wet");
    volumeDial.setName ("Volume");

    // Same curves as the parameters, so the pointer sits at the normalised value.
    rateDial.setDisplayRange (0.1f, 10000.0f, 5.0f);
    depthDial.setDisplayRange (0.0f, 100.0f);
    dryWetDial.setDisplayRange (0.0f, 100.0f);
    volumeDial.setDisplayRange (-12.0f, 12.0f);

    rateDial.setValueSuffix (" Hz");
    depthDial.setValueSuffix (" %");
    dryWetDial.setValueSuffix (" %");
    volumeDial.setValueSuffix (" dB");

    // Volume is bipolar: its arc grows from 0 dB at the top of the sweep.
    volumeDial.arcOrigin = 0.5f;

    rateDial.setRadius (18.0f);
    depthDial.setRadius (18.0f);
    dryWetDial.setRadius (15.0f);
    volumeDial.setRadius (15.0f);

    shapeSelector.setPalette (colours);
    shapeSelector.setFont (mainFont);
    shapeSelector.addLabel ("Sine");
    shapeSelector.addLabel ("Square");
    shapeSelector.setIcon (1, sineIcon);
    shapeSelector.setIcon (2, squareIcon);

    leftLine.setLineColour (colours[1]);
    rightLine.setLineColour (colours[1]);

    startTimer (repaintIntervalMs);
}

VeltranoAudioProcessorEditor::~VeltranoAudioProcessorEditor() = default;

void VeltranoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setColour (colours[0]);
    g.fillRect (g.getClipBounds());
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

// The header applies its version toggle only when painted, so the periodic
// repaint is what makes a click on it visible.
void VeltranoAudioProcessorEditor::timerCallback()
{
    repaint();
}
