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
    // What help a control offers its keyboard and screen-reader users.
    enum class Help
    {
        none,
        nameAndVersion,
        choices,
        travelSteps
    };

    // One child of the panel: where it sits and how the panel sets it up.
    // A value control is attached to its parameter and takes its name from
    // it; a control without a description is decoration, which Tab and
    // screen readers pass by.
    struct Control
    {
        juce::Component& component;
        juce::Rectangle<int> bounds;
        MySlider* valueControl;
        MyMultiButtonSlider* selector;
        MyDialTarvoB* dial;
        const char* parameterId;
        const char* title;
        const char* description;
        Help help;
        float dialRadius;
    };

    static Control headerRow (MyHeaderTarvoB2& component, juce::Rectangle<int> bounds, const char* title, const char* description);
    static Control selectorRow (MyMultiButtonSlider& component, const char* parameterId, juce::Rectangle<int> bounds, const char* description);
    static Control dialRow (MyDialTarvoB& component, const char* parameterId, float radius, juce::Rectangle<int> bounds, const char* description);
    static Control decorationRow (juce::Component& component, juce::Rectangle<int> bounds);

    void timerCallback() override;
    void describeControlsForAssistiveTechnology();
    juce::String helpText (const Control& control) const;
    const juce::RangedAudioParameter& parameterOf (const Control& control) const;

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

    // Every child, in reading order: the header, then the row below it from
    // left to right. Tab and screen readers follow the same order.
    const std::array<Control, 8> controls;

    // Declared after the controls so they detach before the controls go.
    std::vector<std::unique_ptr<Attachment>> attachments;

    PanelKeyboardEntry keyboardEntry { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltranoAudioProcessorEditor)
};
