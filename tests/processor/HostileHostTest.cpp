// Hosts that call in unusual orders, with unusual sizes and rates, and audio
// that is anything but well-behaved.
#include "ProcessorFixture.h"
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"

#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Linear interpolation and a convex dry/wet mix never leave the input's peak,
// so the loudest possible output is the peak times the top of the volume range.
const float topGain = juce::Decibels::decibelsToGain (12.0f);

class HostileHost : public ProcessorFixture
{
protected:
    juce::MidiBuffer midi;
    juce::Random random { 2024 };

    void automateEveryParameter()
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (random.nextFloat());
    }

    void prepare (double fs, int block)
    {
        processor.setPlayConfigDetails (2, 2, fs, block);
        processor.prepareToPlay (fs, block);
    }

    // Full-scale noise through one block; every output sample must be finite
    // and inside what the gain allows.
    void processNoiseBlock (int length, uint32_t seed)
    {
        juce::AudioBuffer<float> buffer (2, length);
        const auto left = testsignals::noise ((size_t) length, seed, 1.0f);
        const auto right = testsignals::noise ((size_t) length, seed + 1, 1.0f);
        if (length > 0)
        {
            buffer.copyFrom (0, 0, left.data(), length);
            buffer.copyFrom (1, 0, right.data(), length);
        }

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const float y = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (y)) << "channel " << ch << " sample " << i;
                ASSERT_LE (std::abs (y), topGain * 1.0001f) << "channel " << ch << " sample " << i;
            }
    }
};

// prepareToPlay again mid-stream, each time with another rate and block size,
// including empty, single-sample and million-sample blocks, while every
// parameter moves between blocks.
TEST_F (HostileHost, PrepareAgainMidStreamAtEveryRateAndBlockSize)
{
    struct Setting
    {
        double sampleRate;
        int blockSize;
    };
    // clang-format off
    const Setting settings[] = {
        { 44100.0, 512 }, { 8000.0, 1 },  { 768000.0, 4096 }, { 11025.0, 0 },  { 192000.0, 1048576 },
        { 22050.0, 33 },  { 384000.0, 1 }, { 48000.0, 1048576 }, { 8000.0, 1048576 }, { 96000.0, 64 },
    };
    // clang-format on

    uint32_t seed = 1;
    for (const auto& s : settings)
    {
        SCOPED_TRACE (testing::Message() << s.sampleRate << " Hz, blocks of " << s.blockSize);
        prepare (s.sampleRate, s.blockSize);

        // Million-sample blocks once, the others a few times each.
        const int blocks = s.blockSize >= 1048576 ? 1 : 8;
        for (int b = 0; b < blocks; ++b)
        {
            automateEveryParameter();
            processNoiseBlock (s.blockSize, seed++);
            if (HasFatalFailure())
                return;
        }
    }
}

// A block longer than the host announced, and blocks before any prepare, must
// still be processed safely.
TEST_F (HostileHost, BlocksLongerThanAnnouncedAndBeforePrepare)
{
    setPlain (ParameterIds::depth, 100.0f);
    setPlain (ParameterIds::volume, 12.0f);
    processNoiseBlock (70000, 5);
    ASSERT_FALSE (HasFatalFailure());

    prepare (8000.0, 16);
    processNoiseBlock (1048576, 6);
}

// A NaN or infinity in the input stays in the ring for at most the longest
// delay: once the input has been finite for longer than that, so is the output.
TEST_F (HostileHost, NonFiniteInputOnlyPoisonsOutputForTheLongestDelay)
{
    constexpr double fs = 48000.0;
    constexpr int block = 4800;
    // The engine's longest reach back into the ring: 5 s with its margin, plus
    // the interpolation's second tap.
    const int longestDelay = (int) (5.0 * fs * 1.01) + 4;

    struct Case
    {
        const char* name;
        float poison;
        float rateHz, depthPercent, dryWetPercent, volumeDb;
    };
    const Case cases[] = {
        { "NaN, slowest rate, full depth", std::numeric_limits<float>::quiet_NaN(), 0.1f, 100.0f, 100.0f, 12.0f },
        { "infinity, fully wet", std::numeric_limits<float>::infinity(), 0.1f, 100.0f, 100.0f, 0.0f },
        { "minus infinity, half wet", -std::numeric_limits<float>::infinity(), 1.0f, 60.0f, 50.0f, -12.0f },
        { "NaN, fast rate", std::numeric_limits<float>::quiet_NaN(), 20.0f, 100.0f, 30.0f, 6.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeltranoAudioProcessor fresh;
        auto setOn = [&fresh] (const char* id, float value) {
            auto* p = fresh.getValueTreeState().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        };
        setOn (ParameterIds::rate, c.rateHz);
        setOn (ParameterIds::depth, c.depthPercent);
        setOn (ParameterIds::dryWet, c.dryWetPercent);
        setOn (ParameterIds::volume, c.volumeDb);
        fresh.setPlayConfigDetails (2, 2, fs, block);
        fresh.prepareToPlay (fs, block);

        // Poison scattered through the first blocks, then clean noise.
        const int poisonedBlocks = 3;
        const int totalBlocks = poisonedBlocks + longestDelay / block + 20;
        int lastPoisoned = -1;
        int firstCleanChecked = -1;
        float peak = 0.0f;

        for (int b = 0; b < totalBlocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, block);
            const auto noise = testsignals::noise (block, (uint32_t) (100 + b), 1.0f);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, noise.data(), block);
            for (int i = 0; i < block; ++i)
                peak = std::max (peak, std::abs (noise[(size_t) i]));

            if (b < poisonedBlocks)
            {
                for (int i = 7 + b; i < block; i += 997)
                {
                    buffer.setSample (b % 2, i, c.poison);
                    lastPoisoned = b * block + i;
                }
            }

            fresh.processBlock (buffer, midi);

            for (int i = 0; i < block; ++i)
            {
                const int n = b * block + i;
                if (n <= lastPoisoned + longestDelay)
                    continue;
                if (firstCleanChecked < 0)
                    firstCleanChecked = n;
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float y = buffer.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (y)) << "channel " << ch << " at sample " << n;
                    ASSERT_LE (std::abs (y), 4.0f * peak) << "channel " << ch << " at sample " << n;
                    ASSERT_LE (std::abs (y), topGain * peak * 1.0001f) << "channel " << ch << " at sample " << n;
                }
            }
        }
        // The check above must really have seen clean samples.
        EXPECT_GT (firstCleanChecked, lastPoisoned);
        EXPECT_GT (totalBlocks * block - firstCleanChecked, 10 * block);
    }
}

// Many instances come and go in a session; each starts from the same place and
// shares nothing with the ones before it. Leaks show under the sanitizer build.
TEST (HostileHostLifetime, ThousandInstancesEachBehaveLikeTheFirst)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MidiBuffer midi;
    const auto input = testsignals::noise (512, 77, 1.0f);

    auto runOne = [&] (juce::MemoryBlock& state) {
        auto instance = std::make_unique<VeltranoAudioProcessor>();
        auto* depth = instance->getValueTreeState().getParameter (ParameterIds::depth);
        depth->setValueNotifyingHost (0.8f);
        instance->setPlayConfigDetails (2, 2, 44100.0, 512);
        instance->prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data(), 512);
        instance->processBlock (buffer, midi);

        instance->getStateInformation (state);
        instance->releaseResources();
        return buffer;
    };

    juce::MemoryBlock firstState;
    const auto first = runOne (firstState);

    for (int cycle = 1; cycle < 1000; ++cycle)
    {
        juce::MemoryBlock state;
        const auto output = runOne (state);
        ASSERT_EQ (state, firstState) << "cycle " << cycle;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (output.getSample (ch, i), first.getSample (ch, i)) << "cycle " << cycle;
    }
}
} // namespace
