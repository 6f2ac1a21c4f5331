/*
 * Compares OfflineRenderer with other ways of driving the same processor and demands identical
 * bits. One test sets render against a host-like run, another sets renderStream against a plain
 * in-place loop over the whole input. In renderStream a source callback fills a buffer, the
 * processor works on it and a sink callback takes the result, chunk after chunk, until the length
 * is reached or a callback fails. Parameters go in through setParameters before rendering, and
 * both sides of a comparison need the same ones.
 */
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/OfflineRenderer.h"

namespace
{
// Shared by the comparisons and the parameter test, which repeats these values as literals; change
// both together.
const std::map<juce::String, float> someSettings = {
    { ParameterIds::shape, 1.0f },
    { ParameterIds::rate, 7.0f },
    { ParameterIds::depth, 40.0f },
    { ParameterIds::dryWet, 80.0f },
    { ParameterIds::volume, -3.0f },
};

TEST (OfflineRendererTest, OutputIsBitExactlyWhatTheProcessorGivesAHost)
{
    const double sampleRate = 44100.0;
    // Not a whole number of blocks, so the short last block is covered too.
    const auto input = makeTestSignal (2, 3 * 44100 + 123, sampleRate);

    VeltranoAudioProcessor processor;
    OfflineRenderer::setParameters (processor, someSettings);
    std::vector<double> progress;
    const auto rendered = OfflineRenderer::render (processor, input, sampleRate, [&] (double done) { progress.push_back (done); });

    EXPECT_TRUE (sameBits (rendered, renderLikeAHost (input, sampleRate, someSettings)));

    // Guards against both sides doing nothing: the vibrato changed the signal.
    EXPECT_FALSE (sameBits (rendered, input));

    // back() on an empty vector is undefined, so the test must stop here if no progress was
    // reported.
    ASSERT_FALSE (progress.empty());
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_EQ (progress.back(), 1.0);
}

// The tool before it streamed: the whole input copied, processed in place as
// 512-frame views, kept here as the yardstick for the streamed output.
juce::AudioBuffer<float> renderWholeFile (VeltranoAudioProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate)
{
    juce::AudioBuffer<float> output (input);
    const int length = output.getNumSamples();

    // Mode, sample rate and block size are set before prepareToPlay, and blocks are processed only
    // after it.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);

    juce::MidiBuffer noMidi;
    for (int start = 0; start < length; start += 512)
    {
        // The last block holds what is left: a length of 513 gives blocks of 512 and 1.
        const int count = std::min (512, length - start);
        // The block refers to the output's own memory, so processBlock overwrites the copied input
        // with the result and nothing has to be copied back.
        float* channels[] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };
        juce::AudioBuffer<float> block (channels, 2, count);
        processor.processBlock (block, noMidi);
    }

    processor.releaseResources();
    return output;
}

// The streamed render reads and writes in chunks; whatever the length, the
// processor must see the same blocks as the whole-file render gave it.
TEST (OfflineRendererTest, StreamingGivesTheWholeFileOutputBitForBitAtAwkwardLengths)
{
    const double sampleRate = 48000.0;
    constexpr int chunk = OfflineRenderer::chunkSize;
    // One below, at and one above both the 512-frame block and the chunk size, where off-by-one
    // errors show, plus a single frame and a run over several chunks with a remainder.
    const int lengths[] = { 1, 511, 512, 513, chunk - 1, chunk, chunk + 1, 3 * chunk + 777 };

    for (const int length : lengths)
    {
        SCOPED_TRACE (length);
        const auto input = makeTestSignal (2, length, sampleRate);

        VeltranoAudioProcessor wholeFile;
        OfflineRenderer::setParameters (wholeFile, someSettings);
        const auto expected = renderWholeFile (wholeFile, input, sampleRate);

        // A second processor, so the streamed run does not start with state left over from the
        // whole-file run.
        VeltranoAudioProcessor streamed;
        OfflineRenderer::setParameters (streamed, someSettings);
        juce::AudioBuffer<float> output (2, length);
        // The callbacks get only a buffer and a count, not a position, so these counters track
        // where each one stands in the signal.
        int read = 0, written = 0, calls = 0;
        const auto result = OfflineRenderer::renderStream (
            streamed, sampleRate, length,
            [&] (juce::AudioBuffer<float>& buffer, int count) {
                EXPECT_LE (count, chunk);
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, input, c, read, count);
                read += count;
                ++calls;
                return juce::Result::ok();
            },
            [&] (const juce::AudioBuffer<float>& buffer, int count) {
                for (int c = 0; c < 2; ++c)
                    output.copyFrom (c, written, buffer, c, 0, count);
                written += count;
                return juce::Result::ok();
            });

        ASSERT_TRUE (result.wasOk());
        EXPECT_EQ (written, length);
        // Division rounded up: a length of chunk + 1 gives 2 * chunk / chunk = 2 calls, and a
        // length of exactly chunk gives 1.
        EXPECT_EQ (calls, (length + chunk - 1) / chunk);
        EXPECT_TRUE (sameBits (output, expected));
    }
}

TEST (OfflineRendererTest, AFailingSourceOrSinkStopsTheStreamWithItsReason)
{
    VeltranoAudioProcessor processor;
    int sinkCalls = 0;
    // Ten chunks are asked for, so the stream ends early only because of the failure. The source
    // succeeds twice and fails on its third call; the sink must have received exactly those two
    // chunks and nothing from the failed read.
    const auto stoppedBySource = OfflineRenderer::renderStream (
        processor, 48000.0, 10 * OfflineRenderer::chunkSize,
        [n = 0] (juce::AudioBuffer<float>& buffer, int) mutable {
            buffer.clear();
            return ++n < 3 ? juce::Result::ok() : juce::Result::fail ("input ends here");
        },
        [&] (const juce::AudioBuffer<float>&, int) { ++sinkCalls; return juce::Result::ok(); });
    EXPECT_EQ (stoppedBySource.getErrorMessage(), "input ends here");
    EXPECT_EQ (sinkCalls, 2);

    // The sink refuses the first chunk. A source count of 1 shows that reading does not run ahead
    // of writing.
    int sourceCalls = 0;
    const auto stoppedBySink = OfflineRenderer::renderStream (
        processor, 48000.0, 10 * OfflineRenderer::chunkSize,
        [&] (juce::AudioBuffer<float>& buffer, int) { buffer.clear(); ++sourceCalls; return juce::Result::ok(); },
        [] (const juce::AudioBuffer<float>&, int) { return juce::Result::fail ("disk full"); });
    EXPECT_EQ (stoppedBySink.getErrorMessage(), "disk full");
    EXPECT_EQ (sourceCalls, 1);
}

TEST (OfflineRendererTest, ParametersLandInTheProcessorAsAHostWouldSetThem)
{
    VeltranoAudioProcessor processor;
    OfflineRenderer::setParameters (processor, someSettings);

    const auto p = processor.readParameters();
    EXPECT_EQ (p.shape, 1.0f);
    // The rate is allowed an error of 0.001 Hz, more than the other values get.
    EXPECT_NEAR (p.rateHz, 7.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (p.depthPercent, 40.0f);
    EXPECT_FLOAT_EQ (p.dryWetPercent, 80.0f);
    EXPECT_FLOAT_EQ (p.volumeDb, -3.0f);

    // A fresh processor with an empty map must keep its defaults; the one above already carries
    // someSettings.
    VeltranoAudioProcessor untouched;
    OfflineRenderer::setParameters (untouched, {});
    EXPECT_EQ (untouched.readParameters().rateHz, 0.1f);
    EXPECT_EQ (untouched.readParameters().dryWetPercent, 100.0f);
}
} // namespace
