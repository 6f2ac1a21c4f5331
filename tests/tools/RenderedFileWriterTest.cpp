#include "tests/tools/ToolTestSupport.h"
#include "tools/RenderedFileWriter.h"

#include <cstring>

namespace
{
using Container = OutputFormat::Container;

struct WriteCase
{
    Container container;
    int bits;
    const char* name;
};

// Written in awkward pieces, read back as any player would.
TEST (RenderedFileWriterTest, EachFormatHoldsTheAudioToItsResolution)
{
    const double sampleRate = 44100.0;
    const auto audio = makeTestSignal (2, 10007, sampleRate);

    const WriteCase cases[] = {
        { Container::wav, 32, "out.wav" },
        { Container::wav, 24, "out.wav" },
        { Container::wav, 16, "out.wav" },
        { Container::flac, 24, "out.flac" },
        { Container::flac, 16, "out.flac" },
        { Container::aiff, 24, "out.aiff" },
        { Container::aiff, 16, "out.aiff" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.bits));
        ScratchDirectory scratch;
        OutputFormat format;
        format.container = c.container;
        format.bitsPerSample = c.bits;

        {
            RenderedFileWriter writer (scratch.file (c.name), format, sampleRate);
            ASSERT_TRUE (writer.getStatus().wasOk()) << writer.getStatus().getErrorMessage();
            juce::AudioBuffer<float> piece (2, 3000);
            for (int start = 0; start < audio.getNumSamples(); start += 3000)
            {
                const int count = std::min (3000, audio.getNumSamples() - start);
                for (int ch = 0; ch < 2; ++ch)
                    piece.copyFrom (ch, 0, audio, ch, start, count);
                ASSERT_TRUE (writer.write (piece, count).wasOk());
            }
            // Nothing shows under the target's name before it is finished.
            EXPECT_FALSE (scratch.file (c.name).exists());
            ASSERT_TRUE (writer.finish (false).wasOk());
        }

        const auto read = readAudioFile (scratch.file (c.name));
        EXPECT_EQ (read.bitsPerSample, c.bits);
        EXPECT_EQ (read.sampleRate, sampleRate);
        if (c.bits == 32)
        {
            EXPECT_TRUE (read.usesFloatingPoint);
            EXPECT_TRUE (sameBits (read.audio, audio));
            continue;
        }

        // Dither of one step peak plus rounding: never more than 1.5 steps off.
        ASSERT_EQ (read.audio.getNumSamples(), audio.getNumSamples());
        const double worst = largestDifference (read.audio, audio) / integerStep (c.bits);
        EXPECT_LE (worst, 1.5);
        EXPECT_GT (worst, 0.5); // the dither is there
        EXPECT_EQ (scratch.names(), juce::StringArray ({ c.name }));
    }
}

TEST (RenderedFileWriterTest, AnUnfinishedWriterLeavesNothing)
{
    ScratchDirectory scratch;
    scratch.file ("out.wav").replaceWithText ("earlier render");
    {
        RenderedFileWriter writer (scratch.file ("out.wav"), OutputFormat(), 48000.0);
        ASSERT_TRUE (writer.write (makeTestSignal (2, 1000, 48000.0), 1000).wasOk());
    }
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "out.wav" }));
    EXPECT_EQ (scratch.file ("out.wav").loadFileAsString(), "earlier render");
}

TEST (RenderedFileWriterTest, OnlyAiffRefusesOutputsPastFourGigabytes)
{
    const juce::int64 threeHours = 3LL * 3600 * 192000; // 8.3 GB as 32-bit float stereo
    OutputFormat wav, flac, aiff;
    flac.container = Container::flac;
    flac.bitsPerSample = 24;
    aiff.container = Container::aiff;
    aiff.bitsPerSample = 24;

    EXPECT_TRUE (wav.checkLength (threeHours, 2).wasOk());
    EXPECT_TRUE (flac.checkLength (threeHours, 2).wasOk());
    EXPECT_TRUE (aiff.checkLength (600000000, 2).wasOk()); // 3.6 GB
    EXPECT_TRUE (aiff.checkLength (threeHours, 2).getErrorMessage().contains ("4 GB"));
}

// Keeps the first bytes written (the header, rewritten at the end) and only
// counts the rest, so gigabytes of output cost no memory and no disk.
class HeaderKeepingStream : public juce::OutputStream
{
public:
    juce::MemoryBlock header { 4096, true };
    juce::int64 size = 0;

    void flush() override {}
    bool setPosition (juce::int64 p) override
    {
        position = p;
        return true;
    }
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t n) override
    {
        if (position < (juce::int64) header.getSize())
            std::memcpy (static_cast<char*> (header.getData()) + position, data,
                         (size_t) std::min<juce::int64> ((juce::int64) n, (juce::int64) header.getSize() - position));
        position += (juce::int64) n;
        size = std::max (size, position);
        return true;
    }

private:
    juce::int64 position = 0;
};

template <typename T>
T readLittleEndian (const juce::MemoryBlock& bytes, size_t offset)
{
    T value {};
    std::memcpy (&value, static_cast<const char*> (bytes.getData()) + offset, sizeof (T));
    return value;
}

// The switch to RF64 happens when the header is rewritten at the end, from
// the number of bytes written; there is no way round writing them through
// the format's writer, but they need not reach a disk. Our writers must go
// through a seekable stream and keep the header's room for it.
TEST (RenderedFileWriterTest, WavOutputsPastFourGigabytesBecomeRf64)
{
    const auto writeFrames = [] (juce::int64 frames) {
        auto* stream = new HeaderKeepingStream();
        auto format = OutputFormat().createAudioFormat();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream, 48000.0, 2, 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (2, 1 << 20);
        silence.clear();
        for (juce::int64 done = 0; done < frames;)
        {
            const auto count = (int) std::min<juce::int64> (silence.getNumSamples(), frames - done);
            EXPECT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, count));
            done += count;
        }
        writer->flush(); // rewrites the header, as closing does
        auto result = std::make_pair (stream->header, stream->size);
        return result;
    };

    const auto small = writeFrames (1000);
    EXPECT_EQ (std::memcmp (small.first.getData(), "RIFF", 4), 0);

    // Just over 4 GiB of 32-bit float stereo.
    const juce::int64 frames = (1LL << 29) + 12345;
    const auto [header, size] = writeFrames (frames);
    ASSERT_EQ (std::memcmp (header.getData(), "RF64", 4), 0);
    ASSERT_EQ (std::memcmp (static_cast<const char*> (header.getData()) + 12, "ds64", 4), 0);
    EXPECT_EQ (readLittleEndian<juce::int64> (header, 28), frames * 8); // data size
    EXPECT_EQ (readLittleEndian<juce::int64> (header, 20), size - 8);   // RIFF size
    EXPECT_GT (size, 0x100000000LL);
}
} // namespace
