#pragma once

#include "processor/VeltranoAudioProcessor.h"

#include <gtest/gtest.h>

// A processor as the suites drive it: the framework running (the parameter
// tree starts a timer), and parameters set as a host sets them, in their own
// units or as 0..1 values.
class ProcessorFixture : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    VeltranoAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.getValueTreeState().getParameter (id); }

    void setPlain (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    void setNormalised (const char* id, float value) { parameter (id).setValueNotifyingHost (value); }
};
