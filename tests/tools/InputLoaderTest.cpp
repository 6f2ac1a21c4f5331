/*
 * Writes small audio files into a scratch directory, loads them with InputLoader::load and
 * compares the result with the samples that went in. Accepted files must come back as two
 * channels, with fileChannels still giving the count stored in the file. Refused files must give
 * ok() false and a one-line error. The refusal tests first create all their bad files and then
 * walk a table that pairs a file name with a piece of the expected text, so a new case needs both
 * a file and a row.
 */
#include "tests/tools/ToolTestSupport.h"
#include "tools/InputLoader.h"

#include <algorithm>
#include <functional>

namespace
{
// One round trip. makeFormat is a factory, not a shared object, so each case writes with a fresh
// format instance.
struct FormatCase
{
    const char* fileName;
    std::function<std::unique_ptr<juce::AudioFormat>()> makeFormat;
    int bitsPerSample;
    float tolerance; // the format's quantisation step
};

TEST (InputLoaderTest, ReadsWavAiffAndFlacAtTheirSampleRate)
{
    const double sampleRate = 44100.0;
    const auto original = makeTestSignal (2, 3000, sampleRate);

    // The tolerance follows from the bit depth: 16 bits give steps of 1/32768 (2^-15) and 24 bits
    // steps of 1/8388608 (2^-23). The 32-bit WAV row allows 0, so its samples must come back
    // unchanged.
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
        // Made anew in each pass because two rows share "in.wav" and two share "in.flac"; a file
        // from one case cannot stand in for the next.
        ScratchDirectory scratch;
        auto format = c.makeFormat();
        writeAudioFile (scratch.file (c.fileName), *format, original, sampleRate, c.bitsPerSample);

        const auto loaded = InputLoader::load (scratch.file (c.fileName));
        ASSERT_TRUE (loaded.ok()) << loaded.error;
        EXPECT_EQ (loaded.sampleRate, sampleRate);
        EXPECT_EQ (loaded.fileChannels, 2);
        // Channel and sample counts are asserted, not just expected, because the loops below index
        // the loaded buffer by the original's dimensions.
        ASSERT_EQ (loaded.audio.getNumChannels(), 2);
        ASSERT_EQ (loaded.audio.getNumSamples(), original.getNumSamples());

        // Only the largest error over both channels is kept, so a bad format gives one failure
        // instead of thousands.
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

    // The expected stereo buffer is the mono signal copied at full level to both sides; a pan law
    // or gain in the loader would fail the bit comparison.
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
    // A file with a header and zero frames. It must get its own message, apart from the one for
    // unreadable formats.
    writeAudioFile (scratch.file ("empty.wav"), wav, juce::AudioBuffer<float> (2, 0), 48000.0, 16);
    // Plain text under a .wav name shows that the extension alone does not make a file acceptable.
    scratch.file ("text.wav").replaceWithText ("these are not the samples you are looking for");
    scratch.file ("folder.wav").createDirectory();

    // Nothing above creates "missing.wav"; its absence is the case.
    const struct
    {
        const char* name;
        const char* expectedText;
    } cases[] = {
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

// Files damaged on the way: cut short, with a forged length, emptied, or with
// garbage where the header should be. Each is refused with a reason instead of
// rendering silence where the audio went missing.
TEST (InputLoaderTest, RefusesDamagedFilesWithAOneLineReason)
{
    ScratchDirectory scratch;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    writeAudioFile (scratch.file ("whole.wav"), wav, makeTestSignal (2, 4000, 48000.0), 48000.0, 16);
    writeAudioFile (scratch.file ("whole.aiff"), aiff, makeTestSignal (2, 4000, 48000.0), 48000.0, 24);

    juce::MemoryBlock wavBytes, aiffBytes;
    scratch.file ("whole.wav").loadFileAsData (wavBytes);
    scratch.file ("whole.aiff").loadFileAsData (aiffBytes);

    const auto writeBytes = [&] (const char* name, const void* data, size_t size) {
        scratch.file (name).replaceWithData (data, size);
    };

    ASSERT_TRUE (scratch.file ("zero.wav").create()); // an empty file; writing no data would delete it
    // A 16-bit stereo frame takes 4 bytes, so losing 7 removes the last frame and three bytes of
    // the one before. The header still states the full length, which is what gives the cut away.
    writeBytes ("cut-in-data.wav", wavBytes.getData(), wavBytes.getSize() - 7);
    writeBytes ("cut-in-half.aiff", aiffBytes.getData(), aiffBytes.getSize() / 2);
    // Thirty bytes keep the 12-byte RIFF/WAVE start but no audio, so this case is refused as an
    // unknown format and not as truncated.
    writeBytes ("cut-in-header.wav", wavBytes.getData(), 30);

    // The data chunk's size field claims about two gigabytes.
    auto forged = wavBytes;
    auto* bytes = static_cast<uint8_t*> (forged.getData());
    const auto dataChunk = std::search (bytes, bytes + forged.getSize(), "data", "data" + 4);
    // Without a match dataChunk would be the end of the buffer, and the copy below would write
    // past it.
    ASSERT_NE (dataChunk, bytes + forged.getSize());
    // The size field is little-endian and follows the four-character chunk id, hence the offset of
    // 4 below. These bytes read as 0x7fffff00, or 2147483392, against 16000 bytes of real audio.
    const uint8_t hugeLength[] = { 0x00, 0xff, 0xff, 0x7f };
    std::copy (std::begin (hugeLength), std::end (hugeLength), dataChunk + 4);
    writeBytes ("forged-length.wav", forged.getData(), forged.getSize());

    // RIFF/WAVE markers in place, the rest of the header overwritten.
    auto garbled = wavBytes;
    // The fixed seed gives the same garbage on each run, so the expected message stays the same.
    juce::Random noise (99);
    for (size_t i = 12; i < 44; ++i)
        static_cast<uint8_t*> (garbled.getData())[i] = (uint8_t) noise.nextInt (256);
    writeBytes ("garbled-header.wav", garbled.getData(), garbled.getSize());

    const struct
    {
        const char* name;
        const char* expectedText;
    } cases[] = {
        { "zero.wav", "is empty" },
        { "cut-in-data.wav", "is truncated" },
        { "cut-in-half.aiff", "is truncated" },
        { "cut-in-header.wav", "not in a supported audio format" },
        { "forged-length.wav", "is truncated" },
        { "garbled-header.wav", "not in a supported audio format" },
    };

    for (const auto& c : cases)
    {
        const auto loaded = InputLoader::load (scratch.file (c.name));
        EXPECT_FALSE (loaded.ok()) << c.name;
        EXPECT_TRUE (loaded.error.contains (c.expectedText)) << c.name << ": " << loaded.error;
        EXPECT_FALSE (loaded.error.containsChar ('\n'));
    }

    // The undamaged originals must load, which shows that the refusals above come from the damage
    // and not from how the files were written.
    EXPECT_TRUE (InputLoader::load (scratch.file ("whole.wav")).ok());
    EXPECT_TRUE (InputLoader::load (scratch.file ("whole.aiff")).ok());
}
} // namespace
