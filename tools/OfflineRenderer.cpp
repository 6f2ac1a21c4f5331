/*
 * Runs audio through the processor in two nested steps: a chunk is fetched from the source,
 * processed in place block by block, then handed to the sink. The in-memory render() is a thin
 * layer over renderStream(), with a source and sink that copy from and to buffers, so both take
 * the same processing path. Parameters are set separately, and renderStream() leaves them as they
 * are.
 */
#include "tools/OfflineRenderer.h"

void OfflineRenderer::setParameters (VeltranoAudioProcessor& processor, const std::map<juce::String, float>& values)
{
    auto& state = processor.getValueTreeState();

    for (const auto& [parameterId, value] : values)
    {
        auto* parameter = state.getParameter (parameterId);
        jassert (parameter != nullptr);
        // An unknown ID trips the assertion in debug builds and is skipped in release builds.
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

juce::Result OfflineRenderer::renderStream (VeltranoAudioProcessor& processor,
                                            double sampleRate,
                                            juce::int64 length,
                                            const Source& source,
                                            const Sink& sink,
                                            const Progress& progress)
{
    // The mode and sizes are set before prepareToPlay, so the processor can already query them
    // while it prepares.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> chunk (2, chunkSize);
    juce::MidiBuffer noMidi;
    auto result = juce::Result::ok();

    for (juce::int64 done = 0; done < length && result.wasOk();)
    {
        // With 40000 frames the chunks are 16384, 16384 and 7232 frames; the last one splits into
        // 14 full blocks and one of 64 frames.
        const auto count = (int) std::min<juce::int64> (chunkSize, length - done);
        if ((result = source (chunk, count)).failed())
            break;

        for (int start = 0; start < count; start += blockSize)
        {
            float* channels[] = { chunk.getWritePointer (0, start), chunk.getWritePointer (1, start) };

            // A view on the chunk, so each block is processed in place without copies.
            juce::AudioBuffer<float> block (channels, 2, std::min (blockSize, count - start));
            processor.processBlock (block, noMidi);
        }

        // A sink failure ends the loop through its condition, after progress has been reported for
        // this chunk. A source failure leaves at once, before anything is processed.
        result = sink (chunk, count);
        done += count;

        if (progress)
            progress ((double) done / (double) length);
    }

    // Reached after success and after a returned failure alike, so each prepareToPlay is paired
    // with a release.
    processor.releaseResources();
    return result;
}

juce::AudioBuffer<float> OfflineRenderer::render (VeltranoAudioProcessor& processor,
                                                  const juce::AudioBuffer<float>& input,
                                                  double sampleRate,
                                                  const Progress& progress)
{
    jassert (input.getNumChannels() == 2);

    juce::AudioBuffer<float> output (2, input.getNumSamples());
    int readPosition = 0, writePosition = 0;

    // The result can be ignored because both callbacks always return ok. The counts add up to the
    // input's length, so neither position runs past its buffer.
    renderStream (
        processor, sampleRate, input.getNumSamples(),
        [&] (juce::AudioBuffer<float>& chunk, int count) {
            for (int c = 0; c < 2; ++c)
                chunk.copyFrom (c, 0, input, c, readPosition, count);
            readPosition += count;
            return juce::Result::ok();
        },
        [&] (const juce::AudioBuffer<float>& chunk, int count) {
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, writePosition, chunk, c, 0, count);
            writePosition += count;
            return juce::Result::ok();
        },
        progress);

    return output;
}
