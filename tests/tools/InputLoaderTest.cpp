#include "tests/tools/ToolTestSupport.h"
#include "tools/InputLoader.h"

#include <functional>

namespace
{
struct FormatCase
{
    const char* fileName;
    std::function<std::unique_ptr<juce::AudioFormat>()> makeFormat;
    int bitsPerSample;
    float tolerance;   // the format's quantisation step
};

TEST (InputLoaderTest, ReadsWavAiffAndFlacAtTheirSampleRate)
{
    const double sampleRate = 44100.0;
    const auto original = makeTestSignal (2, 3000, sampleRate);

    const std::vector<FormatCase> cases = {
        { "in.wav", [] { return std::make_unique<juce::WavAudioFormat>(); }, 16, 1.0f / 32768.0f },
        { "in.wav", [] { return std::make_unique<juce::WavAudioFormat>(); }, 32, 0.0f },
        { "in.aiff", [] { return std::make_unique<juce::AiffAudioFormat>(); }, 24, 1.0f / 8388608.0f },
        { "in.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 24, 1.0f / 8388608.0f },
        { "in.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 16, 1.0f / 32768.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileName) + " " + juce::String (c.bitsPerSample) + " bits");
        ScratchDirectory scratch;
        auto format = c.makeFormat();
        writeAudioFile (scratch.file (c.fileName), *format, original, sampleRate, c.bitsPerSample);

        const auto loaded = InputLoader::load (scratch.file (c.fileName));
        ASSERT_TRUE (loaded.ok()) << loaded.error;
        EXPECT_EQ (loaded.sampleRate, sampleRate);
        EXPECT_EQ (loaded.fileChannels, 2);
        ASSERT_EQ (loaded.audio.getNumChannels(), 2);
        ASSERT_EQ (loaded.audio.getNumSamples(), original.getNumSamples());

        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < original.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (loaded.audio.getSample (ch, i) - original.getSample (ch, i)));
        EXPECT_LE (worst, c.tolerance);
    }
}

TEST (InputLoaderTest, MonoFileBecomesTheSameSignalOnBothChannels)
{
    ScratchDirectory scratch;
    const auto mono = makeTestSignal (1, 1000, 48000.0);
    juce::WavAudioFormat wav;
    writeAudioFile (scratch.file ("mono.wav"), wav, mono, 48000.0, 32);

    const auto loaded = InputLoader::load (scratch.file ("mono.wav"));
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    EXPECT_EQ (loaded.fileChannels, 1);

    juce::AudioBuffer<float> expected (2, mono.getNumSamples());
    expected.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    expected.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    EXPECT_TRUE (sameBits (loaded.audio, expected));
}

TEST (InputLoaderTest, RefusesWhatItCannotRenderWithAOneLineReason)
{
    ScratchDirectory scratch;
    juce::WavAudioFormat wav;
    writeAudioFile (scratch.file ("three.wav"), wav, makeTestSignal (3, 100, 48000.0), 48000.0, 16);
    writeAudioFile (scratch.file ("empty.wav"), wav, juce::AudioBuffer<float> (2, 0), 48000.0, 16);
    scratch.file ("text.wav").replaceWithText ("these are not the samples you are looking for");
    scratch.file ("folder.wav").createDirectory();

    const struct { const char* name; const char* expectedText; } cases[] = {
        { "three.wav", "has 3 channels; only mono and stereo" },
        { "text.wav", "not in a supported audio format" },
        { "missing.wav", "no such file" },
        { "folder.wav", "is a directory" },
        { "empty.wav", "contains no audio" },
    };

    for (const auto& c : cases)
    {
        const auto loaded = InputLoader::load (scratch.file (c.name));
        EXPECT_FALSE (loaded.ok()) << c.name;
        EXPECT_TRUE (loaded.error.contains (c.expectedText)) << c.name << ": " << loaded.error;
        EXPECT_FALSE (loaded.error.containsChar ('\n'));
    }
}
} // namespace
