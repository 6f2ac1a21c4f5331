/*
 * Drives the whole processor as a host would, through its fixed answers, its program calls and its
 * audio blocks. Parameters go in through the fixture's setters and show only in the sound, so the
 * long test feeds the same noise to a reference vibrato, changes the reference's parameters in the
 * same block and asks for equal samples. Both sides work in place on buffers of their own, and
 * their state runs on from block to block.
 */
#include "ProcessorFixture.h"
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"

#include "support/ReferenceVibrato.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
class ProcessorShell : public ProcessorFixture
{
};

TEST_F (ProcessorShell, AnswersTheHostsQuestions)
{
    EXPECT_EQ (processor.getName(), "Veltrano");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (ProcessorShell, ProgramCallsChangeNothing)
{
    const auto name0 = processor.getProgramName (0);
    EXPECT_FALSE (name0.isEmpty());
    // Index 0 alone has a name; the others, below and past the range, get an empty one. Because
    // name0 is read before the loop, the comparison shows that the rename is ignored, not stored.
    for (const int index : { 0, 1, -1, 99 })
    {
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "Renamed");
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (index), index == 0 ? name0 : juce::String());
    }
}

// Parameter changes reach the audio at the next block, read once per block.
TEST_F (ProcessorShell, ProcessBlockFollowsTheReferenceThroughParameterChanges)
{
    constexpr double fs = 48000.0;
    constexpr int block = 480;

    processor.setPlayConfigDetails (2, 2, fs, block);
    processor.prepareToPlay (fs, block);

    reference::Vibrato ref;
    ref.prepare (fs);
    reference::Parameters p;

    const auto left = testsignals::noise (block * 100, 11);
    const auto right = testsignals::noise (block * 100, 12);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> refLeft (block), refRight (block);

    // Each change is made before processBlock, so it counts from that block's first sample. Depth,
    // moved at block 10, ramps for 4800 frames, which is ten blocks of 480, and so arrives just as
    // block 20 moves the rate.
    for (int b = 0; b < 100; ++b)
    {
        // clang-format off
        if (b == 10) { setPlain (ParameterIds::depth, 70.0f); p.depth = 70.0f; }
        if (b == 20) { setNormalised (ParameterIds::rate, 0.2178f); p.rate = reference::rateFromNormalised (0.2178f); }
        if (b == 40) { setPlain (ParameterIds::shape, 1.0f); p.shape = 1.0f; }
        if (b == 50) { setPlain (ParameterIds::dryWet, 40.0f); p.dryWet = 40.0f; }
        if (b == 70) { setPlain (ParameterIds::volume, -7.5f); p.volume = -7.5f; }
        // clang-format on

        buffer.copyFrom (0, 0, left.data() + b * block, block);
        buffer.copyFrom (1, 0, right.data() + b * block, block);
        std::copy_n (left.data() + b * block, block, refLeft.data());
        std::copy_n (right.data() + b * block, block, refRight.data());

        processor.processBlock (buffer, midi);
        ref.process (refLeft.data(), refRight.data(), block, p);

        for (int i = 0; i < block; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), refLeft[(size_t) i]) << "block " << b << " sample " << i;
            ASSERT_EQ (buffer.getSample (1, i), refRight[(size_t) i]) << "block " << b << " sample " << i;
        }
    }
    // The host's value is about 5 Hz, as the rate's curve puts it.
    EXPECT_NEAR (p.rate, 5.0f, 1.0e-2f);
}

TEST_F (ProcessorShell, BlocksBeforePrepareStayFinite)
{
    // Full depth asks for a delay although this test never calls prepareToPlay. The output only
    // has to be finite; what it holds is left open.
    setPlain (ParameterIds::depth, 100.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto noise = testsignals::noise (256, 13);
    buffer.copyFrom (0, 0, noise.data(), 256);
    buffer.copyFrom (1, 0, noise.data(), 256);

    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}
} // namespace
