// Loads the built Veltrano.vst3 through JUCE's VST3 hosting, as a DAW would,
// and holds its audio to the reference arithmetic sample for sample.
//
// The bundle defaults to the one this build produced; VELTRANO_VST3_BUNDLE in
// the environment points the suite at another (an installed copy, say).

#include "support/ReferenceVibrato.h"
#include "support/TestSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The quoted name is the environment variable, the bare one a macro the build defines. A variable
// set to an empty string still counts as set.
juce::String bundlePath()
{
    if (const char* fromEnvironment = std::getenv ("VELTRANO_VST3_BUNDLE"))
        return fromEnvironment;
    return VELTRANO_VST3_BUNDLE;
}

// The enumerators double as indices into the plug-in's getParameters(), so their order has to
// follow the plug-in's: shape is 0 and bypass 5.
enum ParameterIndex
{
    shape,
    rate,
    depth,
    dryWet,
    volume,
    bypass
};

class VST3Host : public ::testing::Test
{
protected:
    // Declared before format, so JUCE is initialised before the format exists and shut down only
    // after it is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;

    // Returns a copy, since found deletes its descriptions on return. With no plug-in or several,
    // the failure is recorded without stopping the test and the caller gets an empty description.
    juce::PluginDescription describe()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath());
        if (found.size() != 1)
        {
            ADD_FAILURE() << "expected one plug-in in " << bundlePath() << ", found " << found.size();
            return {};
        }
        return *found[0];
    }

    // Returns null when the plug-in cannot be created. GoogleTest's ASSERT macros need a void
    // function, so this only records the failure, and callers assert on the pointer before using
    // it.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};

// One instance driven by the host next to its reference.
struct Pair
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    reference::Vibrato ref;
    // Parameters that automate() has not touched keep the reference's defaults, so those must
    // equal the plug-in's own for the two to agree.
    reference::Parameters plain;

    // Runs for the first activation and again for a change of rate. It leaves plain alone, so the
    // reference's parameter values carry over.
    void prepare (double sampleRate, int maxBlock)
    {
        plugin->setPlayConfigDetails (2, 2, sampleRate, maxBlock);
        plugin->prepareToPlay (sampleRate, maxBlock);
        ref.prepare (sampleRate);
    }

    // Sets a parameter the way host automation does, and the reference's plain
    // value the way the plug-in maps it.
    void automate (ParameterIndex index, float normalised)
    {
        plugin->getParameters()[index]->setValue (normalised);
        switch (index)
        {
            // 0.5 already counts as the second shape: only values below it give 0.
            case shape: plain.shape = normalised < 0.5f ? 0.0f : 1.0f; break;
            case rate: plain.rate = reference::rateFromNormalised (normalised); break;
            case depth: plain.depth = reference::linearFromNormalised (normalised, 0.0f, 100.0f); break;
            case dryWet: plain.dryWet = reference::linearFromNormalised (normalised, 0.0f, 100.0f); break;
            case volume: plain.volume = reference::linearFromNormalised (normalised, -12.0f, 12.0f); break;
            case bypass: break;
        }
    }

    // Processes one block through both; returns the first differing sample or -1.
    int process (const float* left, const float* right, int n)
    {
        // processBlock overwrites its buffer, so the plug-in and the reference each get their own
        // copy of the input. Both carry state between blocks and must see the same blocks in the
        // same order, none longer than prepare()'s maxBlock.
        juce::AudioBuffer<float> buffer (2, n);
        buffer.copyFrom (0, 0, left, n);
        buffer.copyFrom (1, 0, right, n);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        std::vector<float> refLeft (left, left + n), refRight (right, right + n);
        ref.process (refLeft.data(), refRight.data(), n, plain);

        // Comparing bytes is stricter than ==: 0.0f and -0.0f count as different, while two NaNs
        // with the same bits count as equal.
        for (int i = 0; i < n; ++i)
            if (std::memcmp (buffer.getReadPointer (0) + i, &refLeft[(size_t) i], sizeof (float)) != 0
                || std::memcmp (buffer.getReadPointer (1) + i, &refRight[(size_t) i], sizeof (float)) != 0)
                return i;
        return -1;
    }
};

TEST_F (VST3Host, FindsOneEffectWithItsIdentity)
{
    const auto d = describe();
    EXPECT_EQ (d.name, "Veltrano");
    EXPECT_EQ (d.manufacturerName, "Tarvo");
    EXPECT_EQ (d.version, "3.0.2");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (VST3Host, ListsFiveParametersThenBypassWithTheirTexts)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    struct Expected
    {
        const char* name;
        const char* defaultText;
        float normalised;
        const char* text;
    };
    // The third column is a host value from 0 to 1. For Rate, 0.5 reads 312 Hz out of a range that
    // reaches into the thousands, so its mapping is not linear, while Depth's 0.5 reads 50.0 %.
    const Expected expected[] = {
        { "Shape", "Sine", 1.0f, "Square" },
        { "Rate", "0.10 Hz", 0.5f, "312 Hz" },
        { "Depth", "0.00 %", 0.5f, "50.0 %" },
        { "Dry/Wet", "100 %", 0.0f, "0.00 %" },
        { "Volume", "0.00 dB", 0.0f, "-12.0 dB" },
    };

    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 6);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (params[i]->getName (64), expected[i].name);
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].defaultText) << expected[i].name;
        EXPECT_EQ (params[i]->getText (expected[i].normalised, 64), expected[i].text) << expected[i].name;
        EXPECT_TRUE (params[i]->isAutomatable());
    }
    EXPECT_EQ (params[5]->getName (64), "Bypass");
    EXPECT_EQ (params[5], plugin->getBypassParameter());
}

struct AudioCase
{
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores: 44100.5 is written 44100_5.
    const char* name;
    double sampleRate;
    int maxBlock;
};

class VST3HostAudio : public VST3Host, public ::testing::WithParamInterface<AudioCase>
{
};

// Every parameter moves while blocks of wandering length go through, then the
// host deactivates and reactivates the plug-in at another rate.
TEST_P (VST3HostAudio, OutputMatchesTheReferenceUnderAutomationAndReactivation)
{
    const auto& c = GetParam();
    Pair pair { load (c.sampleRate, c.maxBlock) };
    ASSERT_NE (pair.plugin, nullptr);
    pair.prepare (c.sampleRate, c.maxBlock);

    // Two seconds at the starting rate: 44100.5 gives 88201 samples. The loop reads from pos
    // without checking, so the block sizes must add up to no more than this.
    const size_t total = (size_t) (2.0 * c.sampleRate);
    const auto left = testsignals::noise (total, 21), right = testsignals::noise (total, 22);
    const auto blocks = testsignals::varyingBlockSizes (total, c.maxBlock, 5);

    // clang-format off
    const std::pair<ParameterIndex, float> moves[] = {
        { depth, 0.6f }, { rate, 0.3f }, { volume, 0.8f }, { dryWet, 0.5f }, { shape, 1.0f },
        { rate, 0.05f }, { depth, 1.0f }, { volume, 0.1f }, { dryWet, 0.0f }, { shape, 0.0f }, { rate, 0.9f },
    };
    // clang-format on

    size_t pos = 0;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        // A move comes before blocks 3, 10, 17 and so on, and b / 7 counts them: block 10 takes
        // moves[1], rate to 0.3. After the eleven moves the list starts over at block 80.
        if (b % 7 == 3)
        {
            const auto& move = moves[(b / 7) % std::size (moves)];
            pair.automate (move.first, move.second);
        }
        // The reactivation falls between two blocks and resends no parameters, so both sides must
        // keep their values through it.
        if (b == blocks.size() / 2)
        {
            pair.plugin->releaseResources();
            pair.prepare (c.sampleRate * 2.0, c.maxBlock);
        }
        const int n = blocks[b];
        ASSERT_EQ (pair.process (left.data() + pos, right.data() + pos, n), -1) << "block " << b << " at sample " << pos;
        pos += (size_t) n;
    }
}

INSTANTIATE_TEST_SUITE_P (
    RatesAndBlocks, VST3HostAudio,
    ::testing::Values (AudioCase { "at44100_blocksTo4096", 44100.0, 4096 },
                       AudioCase { "at48000_blocksTo512", 48000.0, 512 },
                       AudioCase { "at96000_blocksTo4096", 96000.0, 4096 },
                       AudioCase { "at44100_5_blocksTo1024", 44100.5, 1024 },
                       AudioCase { "at48000_singleSamples", 48000.0, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (VST3Host, BypassReturnsTheInputUnchanged)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    // Depth and volume leave their defaults, so that settings which would not change the audio
    // anyway cannot pass for a working bypass.
    plugin->getParameters()[depth]->setValue (1.0f);
    plugin->getParameters()[volume]->setValue (0.2f);
    plugin->getBypassParameter()->setValue (1.0f);

    const auto input = testsignals::noise (512, 23);
    for (int b = 0; b < 4; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.copyFrom (0, 0, input.data(), 512);
        buffer.copyFrom (1, 0, input.data(), 512);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input[(size_t) i]) << "block " << b << " channel " << ch << " sample " << i;
    }
}

TEST_F (VST3Host, TwoInstancesProcessIndependently)
{
    Pair first { load (48000.0, 256) }, second { load (48000.0, 256) };
    ASSERT_NE (first.plugin, nullptr);
    ASSERT_NE (second.plugin, nullptr);
    first.prepare (48000.0, 256);
    second.prepare (48000.0, 256);
    first.automate (depth, 1.0f);
    first.automate (rate, 0.2f);
    second.automate (depth, 0.3f);
    second.automate (shape, 1.0f);

    const auto loud = testsignals::noise (256 * 200, 24);
    const std::vector<float> silence (256 * 200, 0.0f);
    // The instances take turns block by block, one on noise and one on silence, with different
    // settings. Each is held to its own reference, so audio or settings leaking from one to the
    // other would show as a difference.
    for (size_t b = 0; b < 200; ++b)
    {
        ASSERT_EQ (first.process (loud.data() + b * 256, loud.data() + b * 256, 256), -1) << b;
        ASSERT_EQ (second.process (silence.data() + b * 256, silence.data() + b * 256, 256), -1) << b;
    }
}
} // namespace
