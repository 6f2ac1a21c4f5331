#pragma once

#include <gtest/gtest.h>
#include "processor/VeltranoAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <map>

#include <cstring>

// A fresh directory under the system's temporary folder, removed with
// everything in it when the test ends. Its name is the case's and a new UUID:
// ctest -j runs the cases as processes side by side, and a name that is only
// free when asked for can be taken by another case before it is created.
class ScratchDirectory
{
public:
    ScratchDirectory()
        : directory (juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("veltrano-render-test-" + caseName() + "-" + juce::Uuid().toString()))
    {
        EXPECT_TRUE (directory.createDirectory()) << directory.getFullPathName();
    }

    ~ScratchDirectory() { directory.deleteRecursively(); }

    // Only forms the path; nothing is created, so it also serves for files that must not exist.
    juce::File file (const juce::String& name) const { return directory.getChildFile (name); }

    // Every entry, hidden ones included: a leftover temporary file must show.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto& entry : directory.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                           juce::File::FollowSymlinks::no))
            result.add (entry.getFileName());
        // Directory order is up to the file system; sorting, with case respected, lets tests
        // compare against a literal list written in order.
        result.sort (false);
        return result;
    }

    const juce::File directory;

private:
    static juce::String caseName()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (info == nullptr)
            return "outside-a-case";
        return juce::File::createLegalFileName (juce::String (info->test_suite_name()) + "." + info->name())
            .replaceCharacter ('/', '-');
    }
};

// A deterministic test signal: a sine a little different on each channel
// plus a touch of noise, so that channel mix-ups and offsets show.
inline juce::AudioBuffer<float> makeTestSignal (int channels, int length, double sampleRate)
{
    juce::AudioBuffer<float> buffer (channels, length);
    // The fixed seed gives the same samples for the same arguments. The generator runs on from one
    // channel to the next, so their noise differs too.
    juce::Random random (1234);
    // Channel 0 carries 440 Hz, channel 1 550 Hz, and so on. The peak stays within 0.4 + 0.025 =
    // 0.425, so integer formats do not clip it.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * (440.0 + 110.0 * c) * i / sampleRate) + 0.05f * (random.nextFloat() - 0.5f));
    return buffer;
}

inline void writeAudioFile (const juce::File& file, juce::AudioFormat& format, const juce::AudioBuffer<float>& audio,
                            double sampleRate, int bitsPerSample)
{
    // A JUCE output stream on an existing file starts at its end, so an old file would be appended
    // to.
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr) << format.getFormatName() << " " << bitsPerSample << " bits";
    // The writer owns the stream once it has been created. Releasing only after the null check
    // leaves the stream with its first owner when creation fails.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// makeTestSignal, written in the format the file's extension names.
inline void writeTestSignal (const juce::File& file, int channels, int length, double sampleRate, int bitsPerSample)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr) << file.getFileName();
    writeAudioFile (file, *format, makeTestSignal (channels, length, sampleRate), sampleRate, bitsPerSample);
}

struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool usesFloatingPoint = false;
};

// A file that is missing or unreadable gives an empty buffer and a sample rate of 0, so a caller's
// check of length or rate fails instead of crashing.
inline AudioFile readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    AudioFile result;
    if (reader == nullptr)
        return result;
    result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = (int) reader->bitsPerSample;
    result.usesFloatingPoint = reader->usesFloatingPointData;
    return result;
}

// Bit-for-bit equality, reporting the first differing sample.
inline ::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    // The loop below indexes both buffers by the shape of the first, so the shapes have to agree
    // before it runs.
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return ::testing::AssertionFailure() << "shape " << actual.getNumChannels() << "x" << actual.getNumSamples()
                                             << " instead of " << expected.getNumChannels() << "x" << expected.getNumSamples();

    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
        {
            const float a = actual.getSample (c, i), e = expected.getSample (c, i);
            // Comparing bytes tells 0.0 from -0.0, which == would call equal.
            if (std::memcmp (&a, &e, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": " << a << " instead of " << e;
        }

    return ::testing::AssertionSuccess();
}

// The largest difference between two buffers, sample for sample; infinite
// when their shapes differ, so that any bound on it fails.
inline double largestDifference (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return std::numeric_limits<double>::infinity();

    double largest = 0.0;
    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            largest = std::max (largest, std::abs ((double) actual.getSample (c, i) - expected.getSample (c, i)));
    return largest;
}

// One step of a bits-deep integer sample, on the -1..1 scale of floats.
inline double integerStep (int bits)
{
    return std::ldexp (1.0, -(bits - 1));
}

// What a host does, written out independently of the render tool: set each
// parameter from its normalised value, prepare, and feed separate 512-sample
// buffers (not views into one) through processBlock.
inline juce::AudioBuffer<float> renderLikeAHost (const juce::AudioBuffer<float>& input, double sampleRate,
                                                 const std::map<juce::String, float>& settings)
{
    // A new processor for each call, so no delayed signal carries over from an earlier render.
    // Parameters not in the settings keep their defaults.
    VeltranoAudioProcessor processor;
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (processor.getValueTreeState().getParameterRange (id).convertTo0to1 (value));
    }

    processor.prepareToPlay (sampleRate, 512);

    // Rendered in place, block by block. Both channels are read below, so a mono input has to be
    // widened to two by the caller.
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        const int count = std::min (512, output.getNumSamples() - start);
        // The last block is cut to what is left: 1000 samples go through as 512 and then 488.
        block.setSize (2, count, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, output, c, start, count);
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, count);
    }
    return output;
}
