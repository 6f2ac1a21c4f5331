/*
 * Checks that AudioInput turns stereo and mono files into two-channel audio at their own sample
 * rate, and that damaged or unsuitable files end in a one-line reason. The tests write their files
 * into a ScratchDirectory, and load() reads one piece by piece into a Loaded, whose error takes a
 * failure from opening or from a later read. The shrinking-file test drives open() and readNext()
 * itself, because it must alter the file between two reads.
 */
#include "tests/tools/ToolTestSupport.h"
#include "tools/AudioInput.h"

#include <algorithm>
#include <functional>
#include <unistd.h>

namespace
{
// Outcome of one load(). An empty error is the only sign of success: after a failed read the audio
// keeps its full length, but just the pieces before the failure were copied in, so look at ok()
// before the samples.
struct Loaded
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int fileChannels = 0;
    juce::String error;

    bool ok() const noexcept { return error.isEmpty(); }
};

// Opens the file and reads it to the end in pieces of an awkward size, as
// the renderer would.
Loaded load (const juce::File& file, int piece = 1000)
{
    Loaded result;
    const auto input = AudioInput::open (file, result.error);
    if (input == nullptr)
        return result;

    result.sampleRate = input->getSampleRate();
    result.fileChannels = input->getFileChannels();
    result.audio.setSize (2, (int) input->getLength());
    juce::AudioBuffer<float> chunk (2, piece);
    for (int done = 0; done < result.audio.getNumSamples(); done += piece)
    {
        // The last piece can be short: 4097 samples in pieces of 1000 leave 97 for the fifth read,
        // and a full piece would run past the end of result.audio in the copy below.
        const int count = std::min (piece, result.audio.getNumSamples() - done);
        if (const auto read = input->readNext (chunk, count); read.failed())
        {
            result.error = read.getErrorMessage();
            return result;
        }
        for (int c = 0; c < 2; ++c)
            result.audio.copyFrom (c, done, chunk, c, 0, count);
    }
    return result;
}

// A file the tool must refuse, and what its one-line reason must say.
struct Refusal
{
    const char* name;
    const char* expectedText;
};

// Accepts a refusal from either stage, opening or reading, because load() stores both in the same
// error. The text is matched as a fragment, so the rest of the message may vary, but it must stay
// on one line.
void expectRefused (const juce::File& file, const char* expectedText)
{
    const auto loaded = load (file);
    EXPECT_FALSE (loaded.ok()) << file.getFileName();
    EXPECT_TRUE (loaded.error.contains (expectedText)) << file.getFileName() << ": " << loaded.error;
    EXPECT_FALSE (loaded.error.containsChar ('\n'));
}

struct FormatCase
{
    const char* fileName;
    std::function<std::unique_ptr<juce::AudioFormat>()> makeFormat;
    int bitsPerSample;
    float tolerance; // the format's quantisation step
};

TEST (AudioInputTest, ReadsWavAiffAndFlacAtTheirSampleRate)
{
    const double sampleRate = 44100.0;
    const auto original = makeTestSignal (2, 3000, sampleRate);

    // Tolerances are one step of the sample size on the -1..1 scale: 2^-15 for 16 bits and 2^-23
    // for 24. The 32-bit WAV holds floats, so it must come back with no difference at all.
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

        const auto loaded = load (scratch.file (c.fileName));
        ASSERT_TRUE (loaded.ok()) << loaded.error;
        EXPECT_EQ (loaded.sampleRate, sampleRate);
        EXPECT_EQ (loaded.fileChannels, 2);
        ASSERT_EQ (loaded.audio.getNumChannels(), 2);
        ASSERT_EQ (loaded.audio.getNumSamples(), original.getNumSamples());

        EXPECT_LE (largestDifference (loaded.audio, original), c.tolerance);
    }
}

TEST (AudioInputTest, MonoFileBecomesTheSameSignalOnBothChannels)
{
    ScratchDirectory scratch;
    const auto mono = makeTestSignal (1, 1000, 48000.0);
    juce::WavAudioFormat wav;
    writeAudioFile (scratch.file ("mono.wav"), wav, mono, 48000.0, 32);

    const auto loaded = load (scratch.file ("mono.wav"));
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    EXPECT_EQ (loaded.fileChannels, 1);

    juce::AudioBuffer<float> expected (2, mono.getNumSamples());
    expected.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    expected.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    EXPECT_TRUE (sameBits (loaded.audio, expected));
}

TEST (AudioInputTest, RefusesWhatItCannotRenderWithAOneLineReason)
{
    ScratchDirectory scratch;
    juce::WavAudioFormat wav;
    writeTestSignal (scratch.file ("three.wav"), 3, 100, 48000.0, 16);
    // A valid WAV with zero frames, unlike the zero-byte file of the damaged-files test, which
    // gets a different reason.
    writeAudioFile (scratch.file ("empty.wav"), wav, juce::AudioBuffer<float> (2, 0), 48000.0, 16);
    scratch.file ("text.wav").replaceWithText ("these are not the samples you are looking for");
    scratch.file ("folder.wav").createDirectory();

    const Refusal cases[] = {
        { "three.wav", "has 3 channels; only mono and stereo" },
        { "text.wav", "not in a supported audio format" },
        { "missing.wav", "no such file" },
        { "folder.wav", "is a directory" },
        { "empty.wav", "contains no audio" },
    };

    for (const auto& c : cases)
        expectRefused (scratch.file (c.name), c.expectedText);
}

// Files damaged on the way: cut short, with a forged length, emptied, or with
// garbage where the header should be. Each is refused with a reason instead of
// rendering silence where the audio went missing.
TEST (AudioInputTest, RefusesDamagedFilesWithAOneLineReason)
{
    ScratchDirectory scratch;
    writeTestSignal (scratch.file ("whole.wav"), 2, 4000, 48000.0, 16);
    writeTestSignal (scratch.file ("whole.aiff"), 2, 4000, 48000.0, 24);

    juce::MemoryBlock wavBytes, aiffBytes;
    scratch.file ("whole.wav").loadFileAsData (wavBytes);
    scratch.file ("whole.aiff").loadFileAsData (aiffBytes);

    const auto writeBytes = [&] (const char* name, const void* data, size_t size) {
        scratch.file (name).replaceWithData (data, size);
    };

    ASSERT_TRUE (scratch.file ("zero.wav").create()); // an empty file; writing no data would delete it
    // A frame is 2 channels of 2 bytes, so the data holds 16000 bytes; losing 7 leaves 15993,
    // which is 3998 whole frames and one stray byte. At 48000 Hz that is 0.083 seconds, the
    // position in the expected message.
    writeBytes ("cut-in-data.wav", wavBytes.getData(), wavBytes.getSize() - 7);
    writeBytes ("cut-in-half.aiff", aiffBytes.getData(), aiffBytes.getSize() / 2);
    // Too short to reach the data chunk: the RIFF header takes 12 bytes and the format chunk at
    // least 24.
    writeBytes ("cut-in-header.wav", wavBytes.getData(), 30);

    // The data chunk's size field claims about two gigabytes.
    auto forged = wavBytes;
    auto* bytes = static_cast<uint8_t*> (forged.getData());
    const auto dataChunk = std::search (bytes, bytes + forged.getSize(), "data", "data" + 4);
    ASSERT_NE (dataChunk, bytes + forged.getSize());
    const uint8_t hugeLength[] = { 0x00, 0xff, 0xff, 0x7f };
    std::copy (std::begin (hugeLength), std::end (hugeLength), dataChunk + 4);
    writeBytes ("forged-length.wav", forged.getData(), forged.getSize());

    // RIFF/WAVE markers in place, the rest of the header overwritten.
    auto garbled = wavBytes;
    juce::Random noise (99);
    for (size_t i = 12; i < 44; ++i)
        static_cast<uint8_t*> (garbled.getData())[i] = (uint8_t) noise.nextInt (256);
    writeBytes ("garbled-header.wav", garbled.getData(), garbled.getSize());

    const Refusal cases[] = {
        { "zero.wav", "is empty" },
        { "cut-in-data.wav", "is truncated: its audio data ends at sample 3998 (0:00.083) of the 4000" },
        { "cut-in-half.aiff", "is truncated" },
        { "cut-in-header.wav", "not in a supported audio format" },
        { "forged-length.wav", "is truncated" },
        { "garbled-header.wav", "not in a supported audio format" },
    };

    for (const auto& c : cases)
        expectRefused (scratch.file (c.name), c.expectedText);

    // The undamaged sources must load, otherwise the refusals above could come from the way the
    // files were written rather than from the damage.
    EXPECT_TRUE (load (scratch.file ("whole.wav")).ok());
    EXPECT_TRUE (load (scratch.file ("whole.aiff")).ok());
}
// The file shrinks while it is being read, as when a copy in progress is
// rendered: the stream stops there with the position, not with silence.
TEST (AudioInputTest, AFileThatEndsEarlyMidStreamSaysWhere)
{
    ScratchDirectory scratch;
    const auto file = scratch.file ("growing.wav");
    writeTestSignal (file, 2, 200000, 48000.0, 16);

    juce::String error;
    const auto input = AudioInput::open (file, error);
    ASSERT_NE (input, nullptr) << error;

    juce::AudioBuffer<float> chunk (2, 16384);
    // The input is opened and read once while the file is whole, so open() cannot notice the cut
    // and the later reads have to.
    ASSERT_TRUE (input->readNext (chunk, 16384).wasOk());

    // The header and 100000 frames of 4 bytes stay.
    const auto headerBytes = file.getSize() - 200000 * 4;
    ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), headerBytes + 100000 * 4), 0);

    juce::Result result = juce::Result::ok();
    // Goes on from the first chunk and stops at the first failure, so result keeps its message.
    // The chunk from 98304 to 114688 is the one that crosses sample 100000, which at 48000 Hz lies
    // at 2.083 seconds.
    for (juce::int64 done = 16384; done < input->getLength() && result.wasOk(); done += 16384)
        result = input->readNext (chunk, (int) std::min<juce::int64> (16384, input->getLength() - done));

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("is truncated: its audio data ends at sample 100000 (0:02.083) of the 200000"))
        << result.getErrorMessage();
}
// A FLAC reader fills what it cannot decode with silence and says nothing;
// the stream running dry under the decoder gives the cut away.
TEST (AudioInputTest, ACutFlacIsRefusedWhereverItEndsAndAWholeOneIsNot)
{
    ScratchDirectory scratch;
    // A whole file must not be taken for a cut one, even with a single sample or a length just
    // below, at or just above 4096.
    for (const int length : { 1, 4095, 4096, 4097, 50000 })
    {
        writeTestSignal (scratch.file ("whole.flac"), 2, length, 44100.0, 24);
        const auto loaded = load (scratch.file ("whole.flac"));
        EXPECT_TRUE (loaded.ok()) << length << ": " << loaded.error;
    }

    // The loop rewrites whole.flac each time, so what remains here is the last length, 50000
    // samples. Changing the order of the lengths would change the file that is cut below.
    juce::MemoryBlock bytes;
    scratch.file ("whole.flac").loadFileAsData (bytes);
    for (const double kept : { 0.3, 0.6, 0.99 })
    {
        scratch.file ("cut.flac").replaceWithData (bytes.getData(), (size_t) (bytes.getSize() * kept));
        const auto loaded = load (scratch.file ("cut.flac"));
        EXPECT_FALSE (loaded.ok()) << kept;
        // Compressed samples have no fixed size in bytes, so the expected message gives an
        // approximate position, unlike the exact one for WAV.
        EXPECT_TRUE (loaded.error.contains ("is truncated: its audio data ends at about sample")) << loaded.error;
    }

    // One missing byte must be enough for a refusal; the wording is left open here.
    scratch.file ("cut.flac").replaceWithData (bytes.getData(), bytes.getSize() - 1);
    EXPECT_FALSE (load (scratch.file ("cut.flac")).ok());
}
} // namespace
