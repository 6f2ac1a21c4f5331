#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/OfflineRenderer.h"

namespace
{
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

    ASSERT_FALSE (progress.empty());
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_EQ (progress.back(), 1.0);
}

TEST (OfflineRendererTest, ParametersLandInTheProcessorAsAHostWouldSetThem)
{
    VeltranoAudioProcessor processor;
    OfflineRenderer::setParameters (processor, someSettings);

    const auto p = processor.readParameters();
    EXPECT_EQ (p.shape, 1.0f);
    EXPECT_NEAR (p.rateHz, 7.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (p.depthPercent, 40.0f);
    EXPECT_FLOAT_EQ (p.dryWetPercent, 80.0f);
    EXPECT_FLOAT_EQ (p.volumeDb, -3.0f);

    VeltranoAudioProcessor untouched;
    OfflineRenderer::setParameters (untouched, {});
    EXPECT_EQ (untouched.readParameters().rateHz, 0.1f);
    EXPECT_EQ (untouched.readParameters().dryWetPercent, 100.0f);
}
} // namespace
