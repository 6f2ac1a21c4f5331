#pragma once

#include "dsp/VibratoEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class VeltranoAudioProcessor : public juce::AudioProcessor
{
public:
    VeltranoAudioProcessor();
    ~VeltranoAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }

    // The parameter values as the next block will read them.
    VibratoParameters readParameters() const noexcept;

    // Samples of output that can still carry input after the input stops:
    // what the last block left reachable, or what the parameters as they
    // stand will reach, whichever is longer. getTailLengthSeconds is this
    // over the prepared sample rate. Any thread.
    int getTailSamples() const noexcept;

    // The tail of the parameters as they stand, kept for good, at a sample
    // rate: what a render that ends with these settings needs after its input.
    int getTailSamplesForSettings (double sampleRate) const noexcept;

private:
    juce::AudioProcessorValueTreeState valueTreeState;

    std::atomic<float>* shapeValue = nullptr;
    std::atomic<float>* rateValue = nullptr;
    std::atomic<float>* depthValue = nullptr;
    std::atomic<float>* dryWetValue = nullptr;
    std::atomic<float>* volumeValue = nullptr;

    VibratoEngine engine;

    // The rate of the last prepareToPlay; none (0) before the first.
    std::atomic<double> preparedSampleRate { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltranoAudioProcessor)
};
