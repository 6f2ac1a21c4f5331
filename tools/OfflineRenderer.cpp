#include "tools/OfflineRenderer.h"

void OfflineRenderer::setParameters (VeltranoAudioProcessor& processor, const std::map<juce::String, float>& values)
{
    auto& state = processor.getValueTreeState();

    for (const auto& [parameterId, value] : values)
    {
        auto* parameter = state.getParameter (parameterId);
        jassert (parameter != nullptr);
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

juce::AudioBuffer<float> OfflineRenderer::render (VeltranoAudioProcessor& processor,
                                                  const juce::AudioBuffer<float>& input,
                                                  double sampleRate,
                                                  const Progress& progress)
{
    jassert (input.getNumChannels() == 2);

    juce::AudioBuffer<float> output (input);
    const int length = output.getNumSamples();

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer noMidi;

    for (int start = 0; start < length; start += blockSize)
    {
        const int count = std::min (blockSize, length - start);
        float* channels[] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };

        // A view on the output, so each block is processed in place without copies.
        juce::AudioBuffer<float> block (channels, 2, count);
        processor.processBlock (block, noMidi);

        if (progress)
            progress ((double) (start + count) / length);
    }

    processor.releaseResources();
    return output;
}
