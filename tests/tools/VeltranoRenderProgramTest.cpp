// Runs the built veltrano-render program as a user would, in a scratch
// directory, and checks its files, exit codes and messages.
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/DemoSignal.h"
#include "tools/OfflineRenderer.h"

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Result of one child process. An exitCode of -1 means that the program did not start or did not
// finish in time; since the tests expect 0, 1 or 2, such a run fails their check rather than
// passing by accident.
struct Run
{
    int exitCode = -1;
    juce::String output; // stderr, or stdout when asked for
};

// Starts the command and captures one of its two streams, so a test that needs both has to merge
// them in a shell first, as the batch test does with 2>&1.
Run runCommand (const juce::StringArray& command, bool captureStdout)
{
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, captureStdout ? juce::ChildProcess::wantStdOut : juce::ChildProcess::wantStdErr))
        return run;
    // Reading to the end of the stream comes before waiting: a child that fills the pipe blocks
    // until someone reads it, so waiting first could hang until the time limit.
    run.output = process.readAllProcessOutput();
    // The limit is in milliseconds, two minutes. Past it the exit code stays at -1.
    if (process.waitForProcessToFinish (120000))
        run.exitCode = (int) process.getExitCode();
    return run;
}

// Passes the arguments as an array with no shell in between, so a path with a space, such as "take
// 1.aiff", arrives as one argument. By default it captures stderr, where the error lines go; pass
// true to check summaries, help or listings.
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
    // One trailing newline is required and trimEnd takes it off, so a newline still found
    // afterwards means a second line. Empty output fails at the prefix.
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

    // The program got no settings, so this also pins the rate and depth that --demo uses by
    // itself. Comparing bits is possible because the file holds 32-bit floats, with no rounding to
    // integers.
    const auto expected = renderLikeAHost (DemoSignal::make(), DemoSignal::sampleRate,
                                           { { ParameterIds::rate, DemoSignal::rateHz }, { ParameterIds::depth, DemoSignal::depthPercent } });
    EXPECT_TRUE (sameBits (written.audio, expected));
    // Guards against a render that hands the signal through untouched.
    EXPECT_FALSE (sameBits (written.audio, DemoSignal::make()));

    const auto picture = juce::ImageFileFormat::loadFrom (scratch.file ("demo.png"));
    ASSERT_TRUE (picture.isValid());
    EXPECT_GT (picture.getWidth(), 2 * 640);
    // The complete listing, not just the two expected names, so that a stray temporary file fails
    // the test too. The other tests use names() in the same way.
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "demo.png", "demo.wav" }));
}

// One input format to try. It holds a function that makes the format, not the format itself,
// because the vector copies its elements out of the initialiser list and a unique_ptr cannot be
// copied.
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
    // These must stay equal to the options given to the program below: shape 1 is what "--shape
    // square" selects, and volume is -3 in both.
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
        // The source channel is capped at the last one the file has: for mono, min (1, 0) = 0
        // feeds the right side from channel 0, while for stereo each side keeps its own. The
        // samples come from the decoded file, not from the generated signal, because storing at 16
        // or 24 bits has already rounded them.
        for (int ch = 0; ch < 2; ++ch)
            stereo.copyFrom (ch, 0, decoded.audio, std::min (ch, c.channels - 1), 0, stereo.getNumSamples());

        const auto written = readAudioFile (scratch.file ("out.wav"));
        EXPECT_EQ (written.sampleRate, sampleRate);
        EXPECT_TRUE (sameBits (written.audio, renderLikeAHost (stereo, sampleRate, settings)));
    }
}

// Separates the two failing exit codes: 1 when a file cannot be used, 2 when the command line
// itself is wrong. Each case must give a single line on stderr, and none may leave an output
// behind.
TEST (VeltranoRenderProgramTest, BadInputGetsOneLineAndAFailingExitCode)
{
    ScratchDirectory scratch;
    // Six channels at a normal rate and depth, so the channel count is what gets refused:
    // AudioInput::open accepts one or two.
    writeTestSignal (scratch.file ("surround.wav"), 6, 100, 48000.0, 16);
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

    // Checked once after all cases, since every row but the last names this same output.
    EXPECT_FALSE (scratch.file ("out.wav").exists());
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "notes.wav", "surround.wav" }));
}

// The same command runs twice, first without and then with --force. The text in the old file shows
// whether the refused run touched it, and the sample count shows that the forced run really
// replaced it.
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

// Tries to make the program overwrite its own input directly, through a symbolic link on either
// side, and by way of the spectrogram path. Comparing paths as text would miss the two link cases,
// because the names differ while the file is the same.
TEST (VeltranoRenderProgramTest, NeverWritesOverItsInput)
{
    ScratchDirectory scratch;
    const auto input = scratch.file ("in.wav");
    writeTestSignal (input, 2, 1000, 48000.0, 16);
    // The whole file as bytes, so a changed header would show as well as changed audio.
    juce::MemoryBlock before;
    input.loadFileAsData (before);
    ASSERT_EQ (symlink (path (input).toRawUTF8(), path (scratch.file ("alias.wav")).toRawUTF8()), 0);

    // Every attempt carries --force; without it the refusal to replace an existing file could stop
    // the run first and the check on the input would go untested.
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
    // The last attempt names a harmless out.wav next to the bad spectrogram path. Its absence here
    // shows that the refusal leaves no audio output behind either.
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "alias.wav", "in.wav" }));
}

// The shell sets the limit and then becomes the program through exec, so the exit code is the
// program's own. The argument after the script text arrives as $0, the program's path, and the
// rest as $@, which keeps each argument whole.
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

    // Going over the size limit raises SIGXFSZ, which by default kills the process. Exit code 1
    // together with an error line therefore also shows that the program outlives the signal and
    // reports the failed write.
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (isOneErrorLine (run.output));
    EXPECT_EQ (output.loadFileAsString(), "earlier render");
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "out.wav" }));
}

// Outputs that cannot be written and an input cut short: one error line, a
// failing exit, the earlier output untouched and nothing else left behind.

// The sanitizer runtime of an instrumented build reads its suppression files
// as the user the program runs as: for a program run as nobody, the options
// in the environment with those files copied to where nobody can read them.
// Empty in a plain build.
juce::StringArray sanitizerOptionsReadableIn (const ScratchDirectory& place)
{
    // Collects NAME=value strings in the form env expects in front of a command. A variable that
    // is not set adds nothing.
    juce::StringArray assignments;

    for (const char* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
    {
        const auto* value = std::getenv (name);
        if (value == nullptr)
            continue;

        // The options in one variable are separated by colons. With a place of /tmp/p,
        // ASAN_OPTIONS holding "suppressions=/root/a.txt:x=1" comes out as
        // "ASAN_OPTIONS=suppressions=/tmp/p/ASAN_OPTIONS-a.txt:x=1"; options other than
        // suppressions pass through unchanged.
        juce::StringArray options;
        options.addTokens (value, ":", "");
        for (auto& option : options)
            if (option.startsWith ("suppressions="))
            {
                const juce::File original (option.fromFirstOccurrenceOf ("=", false, false));
                // The variable's name goes in front so that two variables naming files that are
                // both called a.txt do not share one copy.
                const auto copy = place.file (juce::String (name) + "-" + original.getFileName());
                original.copyFileTo (copy);
                option = "suppressions=" + path (copy);
            }

        assignments.add (juce::String (name) + "=" + options.joinIntoString (":"));
    }

    return assignments;
}

TEST (VeltranoRenderProgramTest, UnwritableOutputsAndCutInputsFailCleanly)
{
    ScratchDirectory scratch;
    writeTestSignal (scratch.file ("in.wav"), 2, 2000, 48000.0, 16);
    juce::MemoryBlock whole;
    scratch.file ("in.wav").loadFileAsData (whole);
    // Two channels of 16 bits make 4 bytes a frame, so 100 bytes less is 25 frames less: 2000 - 25
    // = 1975, the sample named in the table below. That message comes from AudioInput::readNext.
    // The cut must stay small enough for the file, header included, to hold no fewer bytes than
    // the 8000 of audio it promises, or AudioInput::open refuses it earlier with another text.
    scratch.file ("cut.wav").replaceWithData (whole.getData(), whole.getSize() - 100);
    // A regular file used as if it were a directory. This fails for root as well, so its row needs
    // no change of user.
    scratch.file ("plain-file").replaceWithText ("not a directory");
    const auto locked = scratch.file ("locked");
    locked.createDirectory();
    scratch.file ("out.wav").replaceWithText ("earlier render");

    // Root writes anywhere, so as root (in CI) the rows that need the
    // permissions checked run the program as nobody, from a copy nobody can
    // reach (the build directory may sit in root's home).
    ScratchDirectory programCopy;
    // Runs the program so that directory permissions apply to it. An ordinary user already has
    // them checked and takes the direct way; only root goes through the copy and the change of
    // user.
    const auto asUnprivileged = [&] (const juce::StringArray& arguments) {
        if (geteuid() != 0)
            return runProgram (arguments);
        const auto copy = programCopy.file ("veltrano-render");
        // The copy is made on first use and serves later calls as well.
        if (! copy.existsAsFile())
        {
            juce::File (VELTRANO_RENDER_PROGRAM).copyFileTo (copy);
            copy.setExecutePermission (true);
        }
        // The finished command reads: env, the assignments if there are any, setpriv with its
        // options, the program, its arguments. With no assignments env simply runs setpriv.
        juce::StringArray command { "env" };
        command.addArray (sanitizerOptionsReadableIn (programCopy));
        // User, group and supplementary groups are all dropped, since any one of them left at
        // root's could still grant access. 65534 is the usual number of nobody.
        command.addArray ({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", path (copy) });
        command.addArray (arguments);
        return runCommand (command, false);
    };

    // One failing run, with the text its error line must contain. needsPermissions sends it
    // through asUnprivileged.
    struct Case
    {
        juce::StringArray arguments;
        const char* text;
        bool needsPermissions;
    };
    const Case cases[] = {
        { { path (scratch.file ("in.wav")), "-o", path (scratch.file ("plain-file/out.wav")) }, "the directory of", false },
        { { path (scratch.file ("in.wav")), "-o", path (locked.getChildFile ("out.wav")) }, "cannot create a file in", true },
        { { path (scratch.file ("cut.wav")), "-o", path (scratch.file ("out.wav")), "--force" }, "is truncated: its audio data ends at sample 1975", false },
    };

    // Mode 0555 lets everyone list and enter the directory but nobody except root create a file in
    // it. It is an ASSERT because the second row means nothing if the mode was not set.
    ASSERT_EQ (chmod (path (locked).toRawUTF8(), 0555), 0);
    for (const auto& c : cases)
    {
        const auto run = c.needsPermissions ? asUnprivileged (c.arguments) : runProgram (c.arguments);
        EXPECT_EQ (run.exitCode, 1) << c.text;
        EXPECT_TRUE (isOneErrorLine (run.output));
        EXPECT_TRUE (run.output.contains (c.text)) << run.output;
    }
    // Makes the directory writable again before scratch goes out of scope: had a run left a file
    // in it, that file could not be deleted from a read-only directory. The loop uses EXPECT and
    // not ASSERT, so this line is reached even after a failed case.
    chmod (path (locked).toRawUTF8(), 0755);

    // The truncated input was rendered with --force, so replacing this file was allowed; it must
    // survive because the render failed.
    EXPECT_EQ (scratch.file ("out.wav").loadFileAsString(), "earlier render");
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "cut.wav", "in.wav", "locked", "out.wav", "plain-file" }));
    EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

// The default name is the input's without its extension, plus "-veltrano.wav". An AIFF input shows
// that the output format does not follow the input's, and the space in the name shows that it is
// carried over whole.
TEST (VeltranoRenderProgramTest, WritesNextToTheInputWhenNoOutputIsNamed)
{
    ScratchDirectory scratch;
    writeTestSignal (scratch.file ("take 1.aiff"), 2, 1000, 44100.0, 24);

    const auto run = runProgram ({ path (scratch.file ("take 1.aiff")) });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readAudioFile (scratch.file ("take 1-veltrano.wav")).audio.getNumSamples(), 1000);
}

TEST (VeltranoRenderProgramTest, HelpListsTheOptionsOnStdout)
{
    const auto run = runProgram ({ "--help" }, true);
    EXPECT_EQ (run.exitCode, 0);
    for (const auto* option : { "--rate", "--depth", "--dry-wet", "--volume", "--shape", "--output", "--spectrogram", "--force", "--demo",
                                "--preset", "--list-presets", "--format", "--bits", "--output-dir", "--jobs", "--version", "--tail" })
        EXPECT_TRUE (run.output.contains (option)) << option;
    EXPECT_TRUE (run.output.startsWith ("Usage: veltrano-render "));

    const auto version = runProgram ({ "--version" }, true);
    EXPECT_EQ (version.exitCode, 0);
    // VELTRANO_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time. The comparison is exact, so nothing else may appear on stdout.
    EXPECT_EQ (version.output, "veltrano-render " VELTRANO_VERSION "\n");
}

// The streamed program against the whole-file render, on lengths around the
// block and chunk sizes, from a 24-bit file as most recordings are.
TEST (VeltranoRenderProgramTest, StreamedFilesEqualTheWholeFileRenderBitForBit)
{
    const double sampleRate = 48000.0;
    const std::map<juce::String, float> settings = { { ParameterIds::rate, 5.0f }, { ParameterIds::depth, 50.0f } };
    constexpr int chunk = OfflineRenderer::chunkSize;

    // The shortest possible file, one sample past 512, one past a full chunk so that the last
    // chunk holds a single sample, and several chunks with a partial one at the end. State lost or
    // repeated at a boundary would change the bits after it.
    for (const int length : { 1, 513, chunk + 1, 3 * chunk + 777 })
    {
        SCOPED_TRACE (length);
        ScratchDirectory scratch;
        writeTestSignal (scratch.file ("in.wav"), 2, length, sampleRate, 24);

        const auto run = runProgram ({ path (scratch.file ("in.wav")), "-o", path (scratch.file ("out.wav")), "--rate", "5", "--depth", "50" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto decoded = readAudioFile (scratch.file ("in.wav"));
        EXPECT_TRUE (sameBits (readAudioFile (scratch.file ("out.wav")).audio, renderLikeAHost (decoded.audio, sampleRate, settings)));
    }
}

// One choice of output format: the options given, the file that must appear, its word length and
// the text expected in the summary on stdout.
struct OutputCase
{
    juce::StringArray arguments;
    const char* expectedName;
    int bits;
    const char* summary;
};

TEST (VeltranoRenderProgramTest, WritesWavFlacAndAiffAtTheChosenResolution)
{
    ScratchDirectory scratch;
    const double sampleRate = 44100.0;
    writeTestSignal (scratch.file ("take.wav"), 2, 30000, sampleRate, 24);
    // Rendered once for all cases, with no settings given and so at the processor's defaults, just
    // as the program is run below.
    const auto expected = renderLikeAHost (readAudioFile (scratch.file ("take.wav")).audio, sampleRate, {});

    // The first row gives no --bits and so pins 24 as the default for FLAC. The last gives no
    // --format: there the extension of the named output selects it.
    const OutputCase cases[] = {
        { { "--format", "flac" }, "take-veltrano.flac", 24, "24-bit FLAC, TPDF dither" },
        { { "--format", "aiff", "--bits", "16" }, "take-veltrano.aiff", 16, "16-bit AIFF, TPDF dither" },
        { { "--bits", "16" }, "take-veltrano.wav", 16, "16-bit WAV, TPDF dither" },
        { { "-o", path (scratch.file ("named.flac")), "--bits", "16" }, "named.flac", 16, "16-bit FLAC" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedName);
        auto arguments = c.arguments;
        // The input goes after the options, so this order has to be accepted too.
        arguments.add (path (scratch.file ("take.wav")));
        const auto run = runProgram (arguments, true);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (c.summary)) << run.output;

        const auto written = readAudioFile (scratch.file (c.expectedName));
        EXPECT_EQ (written.bitsPerSample, c.bits);
        ASSERT_EQ (written.audio.getNumSamples(), expected.getNumSamples());
        // Bits cannot match after dithering, but the error has a limit: TPDF dither adds at most
        // one step either way and rounding at most another half, 1.5 in all, measured in steps of
        // the chosen word length.
        EXPECT_LE (largestDifference (written.audio, expected) / integerStep (c.bits), 1.5);
    }
}

// Renders two good files with a bad one between them, on two jobs. The bad one must cost only
// itself: the others are written in full, and the exit code still reports the failure.
TEST (VeltranoRenderProgramTest, ABatchReportsEachFileAndSkipsTheOneThatFails)
{
    ScratchDirectory scratch;
    writeTestSignal (scratch.file ("a.wav"), 2, 5000, 48000.0, 16);
    writeTestSignal (scratch.file ("c.flac"), 1, 7000, 44100.0, 24);
    scratch.file ("b.wav").replaceWithText ("not audio");
    scratch.file ("out").createDirectory();

    // Merges stderr into the captured stdout, because the error line and the "Wrote" lines are
    // checked together.
    const auto run = runCommand ({ "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", VELTRANO_RENDER_PROGRAM,
                                   path (scratch.file ("a.wav")), path (scratch.file ("b.wav")), path (scratch.file ("c.flac")),
                                   "-O", path (scratch.file ("out")), "-j", "2", "--preset", "classic vibrato" },
                                 true);

    EXPECT_EQ (run.exitCode, 1);
    auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    // An ASSERT, since the checks below index all four lines.
    ASSERT_EQ (lines.size(), 4) << run.output;
    // Two jobs may finish in either order, so the lines are sorted first. Sorting with case puts
    // capitals before small letters, which gives R, W, W, v; ignoring case would move the
    // "veltrano-render" line ahead of the "Wrote" lines and shift the indices.
    lines.sort (false);
    EXPECT_TRUE (lines[0].startsWith ("Rendered 2 of 3 files; 1 failed")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("Wrote " + path (scratch.file ("out/a-veltrano.wav")))) << lines[1];
    EXPECT_TRUE (lines[2].startsWith ("Wrote " + path (scratch.file ("out/c-veltrano.wav")))) << lines[2];
    EXPECT_TRUE (lines[3].startsWith ("veltrano-render: '" + path (scratch.file ("b.wav")) + "' is not in a supported audio format")) << lines[3];

    const auto* preset = findFactoryPreset ("Classic Vibrato");
    // The preset's values from the table, to render the expected audio without the program. The
    // command line spelled the preset's name in small letters, so the program has to find it
    // regardless of case.
    const std::map<juce::String, float> values = { { ParameterIds::shape, preset->shape }, { ParameterIds::rate, preset->rate }, { ParameterIds::depth, preset->depth }, { ParameterIds::dryWet, preset->dryWet }, { ParameterIds::volume, preset->volume } };
    const auto monoDecoded = readAudioFile (scratch.file ("c.flac")).audio;
    juce::AudioBuffer<float> stereo (2, monoDecoded.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        stereo.copyFrom (ch, 0, monoDecoded, 0, 0, stereo.getNumSamples());
    EXPECT_TRUE (sameBits (readAudioFile (scratch.file ("out/a-veltrano.wav")).audio,
                           renderLikeAHost (readAudioFile (scratch.file ("a.wav")).audio, 48000.0, values)));
    EXPECT_TRUE (sameBits (readAudioFile (scratch.file ("out/c-veltrano.wav")).audio, renderLikeAHost (stereo, 44100.0, values)));

    // Counted first without and then with hidden files: the second count would reveal a hidden
    // temporary file left in the output directory.
    EXPECT_EQ (scratch.file ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ (scratch.file ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

// Two takes of the same name would land on one output: the second is refused
// before anything is written rather than silently replacing the first.
TEST (VeltranoRenderProgramTest, ABatchNeverWritesOneOutputTwice)
{
    ScratchDirectory scratch;
    for (const auto* folder : { "day1", "day2", "out" })
        scratch.file (folder).createDirectory();
    // The takes differ in length, 3000 and 4000 samples, so the length of the single output tells
    // which of them was written.
    writeTestSignal (scratch.file ("day1/take.wav"), 2, 3000, 48000.0, 16);
    writeTestSignal (scratch.file ("day2/take.wav"), 2, 4000, 48000.0, 16);

    const auto run = runProgram ({ path (scratch.file ("day1/take.wav")), path (scratch.file ("day2/take.wav")),
                                   "-O", path (scratch.file ("out")) });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (isOneErrorLine (run.output));
    EXPECT_TRUE (run.output.contains ("twice in one run")) << run.output;
    EXPECT_EQ (readAudioFile (scratch.file ("out/take-veltrano.wav")).audio.getNumSamples(), 3000);
}

TEST (VeltranoRenderProgramTest, ListsThePresetsWithTheirValues)
{
    const auto run = runProgram ({ "--list-presets" }, true);
    EXPECT_EQ (run.exitCode, 0);
    for (const auto& preset : factoryPresets)
        EXPECT_TRUE (run.output.contains (preset.name)) << preset.name;
    // One line for each preset, plus the heading line.
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), (int) factoryPresets.size() + 1);
}

// The input followed by that many samples of silence, as a host plays a
// region on past its end.
juce::AudioBuffer<float> followedBySilence (const juce::AudioBuffer<float>& input, int silence)
{
    // Longer than the input by the silence. A new AudioBuffer has undefined contents, so it must
    // be cleared before the input is copied to its start, or the added part would hold garbage
    // instead of silence.
    juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + silence);
    padded.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        padded.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());
    return padded;
}

// Asks a processor set up with the same values for its tail, in samples at the given rate, so that
// the program's output length can be checked against the plug-in itself.
int tailOf (const std::map<juce::String, float>& settings, double sampleRate)
{
    VeltranoAudioProcessor processor;
    OfflineRenderer::setParameters (processor, settings);
    return processor.getTailSamplesForSettings (sampleRate);
}

// Looks for a sample that is not exactly zero in any channel, starting at the given position. A
// position at or past the end gives false.
bool anyNonZero (const juce::AudioBuffer<float>& audio, int from)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = from; i < audio.getNumSamples(); ++i)
            if (audio.getSample (ch, i) != 0.0f)
                return true;
    return false;
}

// One setting written twice, as program options and as processor values; the two must agree. The
// bounds worked out by hand keep the processor's own figure from being the only authority.
struct TailCase
{
    juce::StringArray arguments;
    std::map<juce::String, float> settings;
    int byHandLow, byHandHigh; // the tail worked out by hand, at 8 kHz
};

// --tail goes on past the input for the tail the plug-in reports, and what
// it adds is what the processor gives for silence after the input. A low
// rate keeps the 5 s tail of the slowest, deepest sweep small.
TEST (VeltranoRenderProgramTest, TailAddsTheDelayedEndOfTheSignal)
{
    constexpr double sampleRate = 8000.0;
    constexpr int inputLength = 3000;
    // The figures fit a sweep of depth times half a period: at 5 Hz half a period is 100 ms and 2
    // % of it is 2 ms; at 0.1 Hz it is 5 s, and 100 % keeps all of it.
    const std::vector<TailCase> cases = {
        // No depth, no delay, no tail.
        { { "--rate", "5", "--depth", "0" }, { { ParameterIds::rate, 5.0f }, { ParameterIds::depth, 0.0f } }, 0, 0 },
        // 2 % at 5 Hz sweeps 2 ms, 16 samples: one more for the older sample
        // a read blends, unless the rounding lands just under 16.
        { { "--rate", "5", "--depth", "2" }, { { ParameterIds::rate, 5.0f }, { ParameterIds::depth, 2.0f } }, 16, 17 },
        // 5 s, 40,000 samples, and the older one.
        { { "--rate", "0.1", "--depth", "100" }, { { ParameterIds::rate, 0.1f }, { ParameterIds::depth, 100.0f } }, 40001, 40001 },
    };

    ScratchDirectory scratch;
    writeTestSignal (scratch.file ("in.wav"), 2, inputLength, sampleRate, 32);
    const auto input = readAudioFile (scratch.file ("in.wav")).audio;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        // Held against the hand-worked bounds first, and only then used as the expected number of
        // added samples.
        const int tail = tailOf (c.settings, sampleRate);
        EXPECT_GE (tail, c.byHandLow);
        EXPECT_LE (tail, c.byHandHigh);

        // --force is needed because every run in this test writes the same out.wav.
        juce::StringArray arguments { path (scratch.file ("in.wav")), "-o", path (scratch.file ("out.wav")), "--force", "--tail" };
        arguments.addArray (c.arguments);
        const auto run = runProgram (arguments, true);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("(" + juce::String (inputLength + tail) + " samples")) << run.output;

        const auto written = readAudioFile (scratch.file ("out.wav")).audio;
        EXPECT_EQ (written.getNumSamples(), inputLength + tail);
        EXPECT_TRUE (sameBits (written, renderLikeAHost (followedBySilence (input, tail), sampleRate, c.settings)));
        // Without a tail there is nothing past the input to look at. With one, the end must hold
        // delayed signal, or plain appended silence would pass as a tail.
        if (tail > 0)
            EXPECT_TRUE (anyNonZero (written, inputLength)) << "the tail holds nothing of the signal";

        // Without --tail the output stops with the input.
        arguments.removeString ("--tail");
        // The same arguments again, so only the missing option can account for the shorter file.
        ASSERT_EQ (runProgram (arguments).exitCode, 0);
        EXPECT_EQ (readAudioFile (scratch.file ("out.wav")).audio.getNumSamples(), inputLength);
    }
}

// In a batch every file gets the tail of the preset at its own rate.
TEST (VeltranoRenderProgramTest, ABatchFromAPresetGetsEachFilesTail)
{
    ScratchDirectory scratch;
    writeTestSignal (scratch.file ("a.wav"), 2, 2000, 8000.0, 32);
    writeTestSignal (scratch.file ("b.wav"), 1, 1500, 16000.0, 32);
    scratch.file ("out").createDirectory();

    const auto run = runProgram ({ path (scratch.file ("a.wav")), path (scratch.file ("b.wav")), "-O", path (scratch.file ("out")),
                                   "--preset", "classic vibrato", "--tail" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto* preset = findFactoryPreset ("Classic Vibrato");
    ASSERT_NE (preset, nullptr);
    const std::map<juce::String, float> values = { { ParameterIds::shape, preset->shape }, { ParameterIds::rate, preset->rate }, { ParameterIds::depth, preset->depth }, { ParameterIds::dryWet, preset->dryWet }, { ParameterIds::volume, preset->volume } };

    // Each tail is worked out at its file's own rate. Using one rate for the whole batch would
    // give b.wav the wrong length.
    const int tailA = tailOf (values, 8000.0), tailB = tailOf (values, 16000.0);
    ASSERT_GT (tailA, 0);
    EXPECT_GT (tailB, tailA); // the same delay in samples of a faster rate

    const auto a = readAudioFile (scratch.file ("out/a-veltrano.wav")).audio;
    EXPECT_TRUE (sameBits (a, renderLikeAHost (followedBySilence (readAudioFile (scratch.file ("a.wav")).audio, tailA), 8000.0, values)));
    EXPECT_EQ (readAudioFile (scratch.file ("out/b-veltrano.wav")).audio.getNumSamples(), 1500 + tailB);
}

// The package script builds the manual's presets section from these rows by
// splitting them at runs of two or more spaces: every row must come apart
// into exactly the table's six values.
TEST (VeltranoRenderProgramTest, PresetRowsSplitIntoTheTablesValuesAtDoubleSpaces)
{
    const auto run = runProgram ({ "--list-presets" }, true);
    ASSERT_EQ (run.exitCode, 0);
    auto rows = juce::StringArray::fromLines (run.output.trimEnd());
    // Drops the heading, so that row i belongs to preset i.
    rows.remove (0);
    // An ASSERT, because the loop reads one row for each preset.
    ASSERT_EQ (rows.size(), (int) factoryPresets.size()) << run.output;

    for (size_t i = 0; i < factoryPresets.size(); ++i)
    {
        const auto& preset = factoryPresets[i];
        juce::StringArray fields;
        // Takes one field off the front in each pass. "Slow Wave   sine  2" gives "Slow Wave",
        // "sine" and "2": the single space stays inside the name, and trimStart swallows the rest
        // of a longer gap. As rest never starts with a space, each pass removes at least one
        // character and the loop ends.
        for (auto rest = rows[(int) i].trim(); rest.isNotEmpty();)
        {
            const int gap = rest.indexOf ("  ");
            fields.add (gap < 0 ? rest : rest.substring (0, gap));
            rest = gap < 0 ? juce::String() : rest.substring (gap).trimStart();
        }

        ASSERT_EQ (fields.size(), 6) << rows[(int) i];
        EXPECT_EQ (fields[0], preset.name);
        EXPECT_EQ (fields[1], preset.shape >= 0.5f ? "square" : "sine");
        // In the order of the printed columns, which begin at field 2, after name and shape.
        // EXPECT_FLOAT_EQ allows only a few units in the last place, so a value rounded for
        // display would fail here.
        const float values[] = { preset.rate, preset.depth, preset.dryWet, preset.volume };
        for (int column = 0; column < 4; ++column)
            EXPECT_FLOAT_EQ (fields[column + 2].getFloatValue(), values[column]) << preset.name << ", column " << column + 2;
    }
}
} // namespace
