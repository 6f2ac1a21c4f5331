#pragma once

#include "editor/ColourPaletteB.h"
#include "editor/PanelKeyboardEntry.h"
#include "editor/components/MyDialTarvoB.h"
#include "editor/components/MyHeaderTarvoB2.h"
#include "editor/components/MyLine.h"
#include "editor/components/MyMultiButtonSliderVertical.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class VeltranoAudioProcessor;

// The plug-in window: a fixed 335 x 115 panel with the header, the waveform
// selector, four dials and two separator lines. Controls follow their
// parameters through attachments; the whole panel repaints every 50 ms.
class VeltranoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::Timer
{
public:
    static constexpr int editorWidth = 335;
    static constexpr int editorHeight = 115;
    static constexpr int repaintIntervalMs = 50;
    static constexpr int maxNameLength = 64;

    VeltranoAudioProcessorEditor (VeltranoAudioProcessor& p, juce::AudioProcessorValueTreeState& vts);
    ~VeltranoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // The controls in keyboard and screen-reader order: the header, then the
    // row below it from left to right.
    std::vector<juce::Component*> getControlsInFocusOrder();

    // For tests and screenshots.
    MyHeaderTarvoB2& getHeader() noexcept { return header; }
    MyDialTarvoB& getRateDial() noexcept { return rateDial; }
    MyDialTarvoB& getDepthDial() noexcept { return depthDial; }
    MyDialTarvoB& getDryWetDial() noexcept { return dryWetDial; }
    MyDialTarvoB& getVolumeDial() noexcept { return volumeDial; }
    MyMultiButtonSliderVertical& getShapeSelector() noexcept { return shapeSelector; }
    MyLine& getLeftLine() noexcept { return leftLine; }
    MyLine& getRightLine() noexcept { return rightLine; }
    const juce::Font& getMainFont() const noexcept { return mainFont; }
    using juce::Timer::getTimerInterval;

private:
    void timerCallback() override;
    void describeControlsForAssistiveTechnology();
    std::array<MySlider*, 5> getValueControls();

    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    VeltranoAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;

    juce::Font mainFont;
    ColourPaletteB colours;

    MyHeaderTarvoB2 header;
    MyDialTarvoB rateDial;
    MyDialTarvoB depthDial;
    MyDialTarvoB dryWetDial;
    MyDialTarvoB volumeDial;
    MyMultiButtonSliderVertical shapeSelector;
    MyLine leftLine;
    MyLine rightLine;

    // Declared after the controls so they detach before the controls go.
    std::unique_ptr<Attachment> shapeAttachment;
    std::unique_ptr<Attachment> rateAttachment;
    std::unique_ptr<Attachment> depthAttachment;
    std::unique_ptr<Attachment> dryWetAttachment;
    std::unique_ptr<Attachment> volumeAttachment;

    PanelKeyboardEntry keyboardEntry { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltranoAudioProcessorEditor)
};
