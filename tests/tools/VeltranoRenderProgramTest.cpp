// Runs the built veltrano-render program as a user would, in a scratch
// directory, and checks its files, exit codes and messages.
#include "processor/ParameterIds.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/DemoSignal.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output; // stderr, or stdout when asked for
};

Run runCommand (const juce::StringArray& command, bool captureStdout)
{
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, captureStdout ? juce::ChildProcess::wantStdOut : juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (120000))
        run.exitCode = (int) process.getExitCode();
    return run;
}

Run runProgram (const juce::StringArray& arguments, bool captureStdout = false)
{
    juce::StringArray command { VELTRANO_RENDER_PROGRAM };
    command.addArray (arguments);
    return runCommand (command, captureStdout);
}

juce::String path (const juce::File& file)
{
    return file.getFullPathName();
}

::testing::AssertionResult isOneErrorLine (const juce::String& text)
{
    if (text.startsWith ("veltrano-render: ") && text.endsWithChar ('\n') && text.trimEnd().containsChar ('\n') == false)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not a single error line: [" << text << "]";
}

TEST (VeltranoRenderProgramTest, DemoRendersAVibratoAndItsSpectrogram)
{
    ScratchDirectory scratch;
    const auto run = runProgram ({ "--demo", "-o", path (scratch.file ("demo.wav")), "--spectrogram", path (scratch.file ("demo.png")) });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // stderr is a pipe here, not a terminal: no progress bar, nothing at all.
    EXPECT_EQ (run.output, "");

    const auto written = readAudioFile (scratch.file ("demo.wav"));
    EXPECT_EQ (written.sampleRate, DemoSignal::sampleRate);
    EXPECT_EQ (written.bitsPerSample, 32);
    EXPECT_TRUE (written.usesFloatingPoint);

    const auto expected = renderLikeAHost (DemoSignal::make(), DemoSignal::sampleRate,
                                           { { ParameterIds::rate, DemoSignal::rateHz }, { ParameterIds::depth, DemoSignal::depthPercent } });
    EXPECT_TRUE (sameBits (written.audio, expected));
    EXPECT_FALSE (sameBits (written.audio, DemoSignal::make()));

    const auto picture = juce::ImageFileFormat::loadFrom (scratch.file ("demo.png"));
    ASSERT_TRUE (picture.isValid());
    EXPECT_GT (picture.getWidth(), 2 * 640);
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "demo.png", "demo.wav" }));
}

struct InputCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioFormat>()> makeFormat;
    int channels;
    int bitsPerSample;
};

TEST (VeltranoRenderProgramTest, FilesRenderBitExactlyAsTheProcessorInAHost)
{
    const double sampleRate = 96000.0;
    const std::map<juce::String, float> settings = {
        { ParameterIds::rate, 5.0f },
        { ParameterIds::depth, 50.0f },
        { ParameterIds::dryWet, 100.0f },
        { ParameterIds::volume, -3.0f },
        { ParameterIds::shape, 1.0f },
    };

    const std::vector<InputCase> cases = {
        { "stereo.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 2, 24 },
        { "stereo.aiff", [] { return std::make_unique<juce::AiffAudioFormat>(); }, 2, 16 },
        { "mono.wav", [] { return std::make_unique<juce::WavAudioFormat>(); }, 1, 32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchDirectory scratch;
        auto format = c.makeFormat();
        writeAudioFile (scratch.file (c.name), *format, makeTestSignal (c.channels, 20000, sampleRate), sampleRate, c.bitsPerSample);

        const auto run = runProgram ({ path (scratch.file (c.name)), "-o", path (scratch.file ("out.wav")),
                                       "--rate", "5", "--depth", "50", "--dry-wet", "100", "--volume", "-3", "--shape", "square" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // The file as decoded, mono copied to both sides, is what a host would have played.
        const auto decoded = readAudioFile (scratch.file (c.name));
        juce::AudioBuffer<float> stereo (2, decoded.audio.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            stereo.copyFrom (ch, 0, decoded.audio, std::min (ch, c.channels - 1), 0, stereo.getNumSamples());

        const auto written = readAudioFile (scratch.file ("out.wav"));
        EXPECT_EQ (written.sampleRate, sampleRate);
        EXPECT_TRUE (sameBits (written.audio, renderLikeAHost (stereo, sampleRate, settings)));
    }
}

TEST (VeltranoRenderProgramTest, BadInputGetsOneLineAndAFailingExitCode)
{
    ScratchDirectory scratch;
    juce::WavAudioFormat wav;
    writeAudioFile (scratch.file ("surround.wav"), wav, makeTestSignal (6, 100, 48000.0), 48000.0, 16);
    scratch.file ("notes.wav").replaceWithText ("not audio");
    const auto out = path (scratch.file ("out.wav"));

    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        const char* text;
    } cases[] = {
        { { path (scratch.file ("missing.wav")), "-o", out }, 1, "no such file" },
        { { path (scratch.file ("notes.wav")), "-o", out }, 1, "not in a supported audio format" },
        { { path (scratch.file ("surround.wav")), "-o", out }, 1, "has 6 channels" },
        { { "--demo", "-o", out, "--rate", "20000" }, 2, "out of range" },
        { { "--demo", "-o", out, "--depth", "lots" }, 2, "not a number" },
        { { "--demo", "-o", out, "--wobble" }, 2, "unknown option" },
        { {}, 2, "no input file given" },
    };

    for (const auto& c : cases)
    {
        const auto run = runProgram (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.text;
        EXPECT_TRUE (isOneErrorLine (run.output));
        EXPECT_TRUE (run.output.contains (c.text)) << run.output;
    }

    EXPECT_FALSE (scratch.file ("out.wav").exists());
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "notes.wav", "surround.wav" }));
}

TEST (VeltranoRenderProgramTest, ReplacesAnExistingOutputOnlyWithForce)
{
    ScratchDirectory scratch;
    const auto output = scratch.file ("out.wav");
    output.replaceWithText ("earlier render");

    const auto refused = runProgram ({ "--demo", "-o", path (output) });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("already exists (use --force")) << refused.output;
    EXPECT_EQ (output.loadFileAsString(), "earlier render");

    const auto forced = runProgram ({ "--demo", "-o", path (output), "--force" });
    EXPECT_EQ (forced.exitCode, 0) << forced.output;
    EXPECT_EQ (readAudioFile (output).audio.getNumSamples(), DemoSignal::make().getNumSamples());
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "out.wav" }));
}

TEST (VeltranoRenderProgramTest, NeverWritesOverItsInput)
{
    ScratchDirectory scratch;
    const auto input = scratch.file ("in.wav");
    juce::WavAudioFormat wav;
    writeAudioFile (input, wav, makeTestSignal (2, 1000, 48000.0), 48000.0, 16);
    juce::MemoryBlock before;
    input.loadFileAsData (before);
    ASSERT_EQ (symlink (path (input).toRawUTF8(), path (scratch.file ("alias.wav")).toRawUTF8()), 0);

    const juce::StringArray attempts[] = {
        { path (input), "-o", path (input), "--force" },
        { path (input), "-o", path (scratch.file ("alias.wav")), "--force" },
        { path (scratch.file ("alias.wav")), "-o", path (input), "--force" },
        { path (input), "-o", path (scratch.file ("out.wav")), "--spectrogram", path (input), "--force" },
    };

    for (const auto& arguments : attempts)
    {
        const auto run = runProgram (arguments);
        EXPECT_EQ (run.exitCode, 1) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("refusing")) << run.output;
    }

    juce::MemoryBlock after;
    input.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "alias.wav", "in.wav" }));
}

TEST (VeltranoRenderProgramTest, AFailedWriteLeavesNoHalfFileAndTheOldOutput)
{
    ScratchDirectory scratch;
    const auto output = scratch.file ("out.wav");
    output.replaceWithText ("earlier render");

    // A 32 kB file size limit (counted in 512-byte blocks by sh) cuts the
    // 1.5 MB demo short, as a full disk would.
    const auto run = runCommand ({ "/bin/sh", "-c", "ulimit -f 64 && exec \"$0\" \"$@\"", VELTRANO_RENDER_PROGRAM,
                                   "--demo", "-o", path (output), "--force" },
                                 false);

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (isOneErrorLine (run.output));
    EXPECT_EQ (output.loadFileAsString(), "earlier render");
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "out.wav" }));
}

// Outputs that cannot be written and an input cut short: one error line, a
// failing exit, the earlier output untouched and nothing else left behind.
TEST (VeltranoRenderProgramTest, UnwritableOutputsAndCutInputsFailCleanly)
{
    ScratchDirectory scratch;
    juce::WavAudioFormat wav;
    writeAudioFile (scratch.file ("in.wav"), wav, makeTestSignal (2, 2000, 48000.0), 48000.0, 16);
    juce::MemoryBlock whole;
    scratch.file ("in.wav").loadFileAsData (whole);
    scratch.file ("cut.wav").replaceWithData (whole.getData(), whole.getSize() - 100);
    scratch.file ("plain-file").replaceWithText ("not a directory");
    const auto locked = scratch.file ("locked");
    locked.createDirectory();
    scratch.file ("out.wav").replaceWithText ("earlier render");

    struct Case
    {
        juce::StringArray arguments;
        const char* text;
        bool needsPermissions; // root writes anywhere, so these rows skip as root
    };
    const Case cases[] = {
        { { path (scratch.file ("in.wav")), "-o", path (scratch.file ("plain-file/out.wav")) }, "the directory of", false },
        { { path (scratch.file ("in.wav")), "-o", path (locked.getChildFile ("out.wav")) }, "cannot create a file in", true },
        { { path (scratch.file ("cut.wav")), "-o", path (scratch.file ("out.wav")), "--force" }, "is truncated", false },
    };

    ASSERT_EQ (chmod (path (locked).toRawUTF8(), 0555), 0);
    for (const auto& c : cases)
    {
        if (c.needsPermissions && geteuid() == 0)
            continue;
        const auto run = runProgram (c.arguments);
        EXPECT_EQ (run.exitCode, 1) << c.text;
        EXPECT_TRUE (isOneErrorLine (run.output));
        EXPECT_TRUE (run.output.contains (c.text)) << run.output;
    }
    chmod (path (locked).toRawUTF8(), 0755);

    EXPECT_EQ (scratch.file ("out.wav").loadFileAsString(), "earlier render");
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "cut.wav", "in.wav", "locked", "out.wav", "plain-file" }));
    EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

TEST (VeltranoRenderProgramTest, WritesNextToTheInputWhenNoOutputIsNamed)
{
    ScratchDirectory scratch;
    juce::AiffAudioFormat aiff;
    writeAudioFile (scratch.file ("take 1.aiff"), aiff, makeTestSignal (2, 1000, 44100.0), 44100.0, 24);

    const auto run = runProgram ({ path (scratch.file ("take 1.aiff")) });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readAudioFile (scratch.file ("take 1-veltrano.wav")).audio.getNumSamples(), 1000);
}

TEST (VeltranoRenderProgramTest, HelpListsTheOptionsOnStdout)
{
    const auto run = runProgram ({ "--help" }, true);
    EXPECT_EQ (run.exitCode, 0);
    for (const auto* option : { "--rate", "--depth", "--dry-wet", "--volume", "--shape", "--output", "--spectrogram", "--force", "--demo" })
        EXPECT_TRUE (run.output.contains (option)) << option;
}
} // namespace
