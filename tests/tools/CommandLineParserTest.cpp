/*
 * Checks how command lines turn into options (parameter values, file names, switches, output
 * format, presets) and what the message says when one is refused. The fixture hands each argument
 * list to the parser together with the parameter state of a real processor. Tables pair arguments
 * with the expected options or with a part of the expected message, and a loop parses each row on
 * its own. Parameter values are compared as whole maps, so a parameter the command line did not
 * set must be absent from the result, not filled with a default.
 */
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tools/CommandLineParser.h"

#include "tools/OutputFormat.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// Google Test builds a new fixture, and with it a new processor, for each test; the rows of a
// table within one test share the same one.
class CommandLineParserTest : public ::testing::Test
{
protected:
    CommandLineParser::Result parse (const std::vector<const char*>& arguments)
    {
        juce::StringArray list;
        for (const auto* argument : arguments)
            list.add (argument);
        return CommandLineParser::parse (list, processor.getValueTreeState());
    }

    VeltranoAudioProcessor processor;
};

// One accepted command line. The values are compared exactly, as floats, and input is the single
// path that must remain once the options are taken out.
struct ValidCase
{
    std::vector<const char*> arguments;
    std::map<juce::String, float> values;
    const char* input;
};

TEST_F (CommandLineParserTest, AcceptsValuesInHostUnitsUpToTheRangeEnds)
{
    using namespace ParameterIds;
    // Beyond the range ends, the rows fix some rules of the syntax: a value may follow its option
    // or be attached with =, options may stand after the input, a word such as Sine matches in any
    // case, and a repeated option keeps its last value (rate 1, then 2, gives 2). After -- a name
    // that begins with a dash counts as a file.
    const std::vector<ValidCase> cases = {
        { { "in.wav" }, {}, "in.wav" },
        { { "--rate", "5", "--depth", "50", "--dry-wet", "100", "--volume", "-3", "--shape", "square", "in.wav" },
          { { rate, 5.0f }, { depth, 50.0f }, { dryWet, 100.0f }, { volume, -3.0f }, { shape, 1.0f } },
          "in.wav" },
        // 0.1 as a double lies below the range's float start 0.1f; it must still count as the minimum.
        { { "--rate=0.1", "in.wav" }, { { rate, 0.1f } }, "in.wav" },
        { { "in.wav", "--rate", "10000", "--depth", "0", "--dry-wet", "0" }, { { rate, 10000.0f }, { depth, 0.0f }, { dryWet, 0.0f } }, "in.wav" },
        { { "--volume", "+12", "in.wav" }, { { volume, 12.0f } }, "in.wav" },
        { { "--volume=-12", "in.wav" }, { { volume, -12.0f } }, "in.wav" },
        { { "--rate", "2.5e3", "in.wav" }, { { rate, 2500.0f } }, "in.wav" },
        { { "--shape", "Sine", "in.wav" }, { { shape, 0.0f } }, "in.wav" },
        { { "--rate", "1", "--rate", "2", "in.wav" }, { { rate, 2.0f } }, "in.wav" },
        { { "--", "-odd name.wav" }, {}, "-odd name.wav" },
    };

    for (const auto& c : cases)
    {
        const auto result = parse (c.arguments);
        ASSERT_TRUE (result.ok()) << c.arguments.front() << ": " << result.error;
        EXPECT_EQ (result.options.parameterValues, c.values) << c.arguments.front();
        EXPECT_EQ (result.options.inputPaths, juce::StringArray { juce::String (c.input) });
    }
}

TEST_F (CommandLineParserTest, ReadsFilesAndSwitches)
{
    const auto result = parse ({ "--demo", "-o", "out.wav", "--spectrogram=pic.png", "--force", "--tail" });
    ASSERT_TRUE (result.ok()) << result.error;
    EXPECT_TRUE (result.options.demo);
    EXPECT_TRUE (result.options.force);
    EXPECT_TRUE (result.options.tail);
    EXPECT_FALSE (parse ({ "in.wav" }).options.tail); // the input's length unless asked
    EXPECT_EQ (result.options.outputPath, "out.wav");
    EXPECT_EQ (result.options.spectrogramPath, "pic.png");
    // The demo stands in for an input file, so a command line without paths is accepted here.
    EXPECT_TRUE (result.options.inputPaths.isEmpty());

    // Help also has to work without an input, although an empty command line is an error.
    const auto help = parse ({ "--help" });
    ASSERT_TRUE (help.ok()) << help.error;
    EXPECT_TRUE (help.options.showHelp);
}

// One refused command line; expectedText is a part of the message, not all of it.
struct ErrorCase
{
    std::vector<const char*> arguments;
    const char* expectedText;
};

TEST_F (CommandLineParserTest, RejectsBadCommandLinesWithAMessageNamingTheProblem)
{
    // A number must fill the whole argument, so a unit, a leading space or a decimal comma is
    // refused. Since 1e40 does not fit in a float, it counts as not a number instead of out of
    // range. In "--depth -0.5" the dash belongs to the value, so the complaint is about the range
    // and not about an unknown option. Later rows cover combinations that contradict each other,
    // such as two inputs with one -o name, or a container that cannot hold the depth asked for.
    const std::vector<ErrorCase> cases = {
        { { "--rate", "0.09", "in.wav" }, "--rate: 0.09 Hz is out of range (0.1 to 10000 Hz)" },
        { { "--rate", "10000.01", "in.wav" }, "out of range" },
        { { "--depth", "-0.5", "in.wav" }, "--depth: -0.5 % is out of range (0 to 100 %)" },
        { { "--depth", "100.5", "in.wav" }, "out of range" },
        { { "--dry-wet", "101", "in.wav" }, "out of range" },
        { { "--volume", "12.5", "in.wav" }, "--volume: 12.5 dB is out of range (-12 to 12 dB)" },
        { { "--volume", "-13", "in.wav" }, "out of range" },
        { { "--rate", "abc", "in.wav" }, "'abc' is not a number" },
        { { "--rate", "5Hz", "in.wav" }, "'5Hz' is not a number" },
        { { "--rate", " 5", "in.wav" }, "is not a number" },
        { { "--rate=", "in.wav" }, "is not a number" },
        { { "--depth", "nan", "in.wav" }, "is not a number" },
        { { "--depth", "inf", "in.wav" }, "is not a number" },
        { { "--volume", "1e40", "in.wav" }, "is not a number" },
        { { "--volume", "+-3", "in.wav" }, "is not a number" },
        { { "--volume", "3,5", "in.wav" }, "is not a number" },
        { { "in.wav", "--rate" }, "option --rate needs a value" },
        { { "--shape", "triangle", "in.wav" }, "'triangle' is not sine or square" },
        { { "--frobnicate", "in.wav" }, "unknown option '--frobnicate'" },
        { { "-x", "in.wav" }, "unknown option '-x'" },
        { { "--force=yes", "in.wav" }, "option --force takes no value" },
        { { "--tail=5", "in.wav" }, "option --tail takes no value" },
        { { "-o", "", "in.wav" }, "option -o needs a file name" },
        { {}, "no input file given" },
        { { "--demo", "in.wav" }, "either input files or --demo" },
        { { "a.wav", "b.wav", "-o", "out.wav" }, "-o names one output file, but 2 inputs were given" },
        { { "a.wav", "b.wav", "--spectrogram", "p.png" }, "--spectrogram names one picture" },
        { { "a.wav", "-o", "x.wav", "-O", "dir" }, "either -o FILE or -O DIRECTORY" },
        { { "-O", "", "a.wav" }, "option -O needs a directory name" },
        { { "--format", "mp3", "a.wav" }, "'mp3' is not wav, flac or aiff" },
        { { "--bits", "20", "a.wav" }, "'20' is not 16, 24 or 32f" },
        { { "--format", "flac", "--bits", "32f", "a.wav" }, "FLAC cannot hold 32-bit float" },
        { { "-o", "out.aiff", "--bits", "32f", "a.wav" }, "AIFF cannot hold 32-bit float" },
        { { "-j", "0", "a.wav" }, "'0' is not a number of files" },
        { { "--jobs=two", "a.wav" }, "'two' is not a number of files" },
        { { "--preset", "Nope", "a.wav" }, "no preset named 'Nope' (there are Gentle Vocal, Classic Vibrato" },
    };

    for (const auto& c : cases)
    {
        const auto result = parse (c.arguments);
        // Labelled with the expected text because one row has no arguments at all, and front() on
        // an empty vector is undefined.
        EXPECT_FALSE (result.ok()) << c.expectedText;
        EXPECT_TRUE (result.error.contains (c.expectedText)) << "got: " << result.error;
        EXPECT_FALSE (result.error.containsChar ('\n')) << result.error;
    }
}
TEST_F (CommandLineParserTest, TakesSeveralInputsAnOutputDirectoryAndJobs)
{
    // The inputs stand between the options on purpose: they must be gathered in the order given.
    const auto result = parse ({ "a.wav", "-O", "renders", "b.flac", "--jobs=3", "c.aiff" });
    ASSERT_TRUE (result.ok()) << result.error;
    EXPECT_EQ (result.options.inputPaths, juce::StringArray ({ "a.wav", "b.flac", "c.aiff" }));
    EXPECT_EQ (result.options.outputDirectory, "renders");
    EXPECT_EQ (result.options.jobs, 3);
    // Without --jobs the value is 0, which marks it as not set: asking for 0 is an error.
    EXPECT_EQ (parse ({ "a.wav" }).options.jobs, 0);

    // Short options also take their value attached, without a space or an equals sign.
    const auto attached = parse ({ "-j4", "-Orenders", "a.wav" });
    ASSERT_TRUE (attached.ok()) << attached.error;
    EXPECT_EQ (attached.options.jobs, 4);
    EXPECT_EQ (attached.options.outputDirectory, "renders");
}

struct FormatCase
{
    std::vector<const char*> arguments;
    OutputFormat::Container container;
    int bits;
};

// The container comes from --format if given, else from the output name's extension, else it is
// WAV, as for out.raw. Without --bits the depth follows the container finally chosen: 32 for WAV,
// 24 for FLAC and AIFF. So out.flac with --format wav gives 32 bits, not FLAC's 24.
TEST_F (CommandLineParserTest, OutputFormatComesFromTheOptionsThenTheOutputNameThenTheDefault)
{
    using C = OutputFormat::Container;
    const std::vector<FormatCase> cases = {
        { { "a.wav" }, C::wav, 32 },
        { { "a.wav", "--bits", "16" }, C::wav, 16 },
        { { "a.wav", "--format", "FLAC" }, C::flac, 24 },
        { { "a.wav", "--format=aiff", "--bits=16" }, C::aiff, 16 },
        { { "a.wav", "-o", "out.flac" }, C::flac, 24 },
        { { "a.wav", "-o", "out.AIF" }, C::aiff, 24 },
        { { "a.wav", "-o", "out.raw" }, C::wav, 32 },
        { { "a.wav", "-o", "out.flac", "--format", "wav" }, C::wav, 32 },
    };

    for (const auto& c : cases)
    {
        const auto result = parse (c.arguments);
        ASSERT_TRUE (result.ok()) << result.error;
        EXPECT_EQ (result.options.format.container, c.container) << c.arguments.back();
        EXPECT_EQ (result.options.format.bitsPerSample, c.bits) << c.arguments.back();
    }
}

TEST_F (CommandLineParserTest, APresetSetsAllFiveValuesAndExplicitOptionsWinWhereverTheyStand)
{
    using namespace ParameterIds;
    // The expected values are read from the preset itself, so retuning it does not break this
    // test. The result is dereferenced at once, so a preset of this name has to exist.
    const auto& preset = *findFactoryPreset ("Leslie Fast");
    const std::map<juce::String, float> fromPreset = {
        { shape, preset.shape }, { rate, preset.rate }, { depth, preset.depth }, { dryWet, preset.dryWet }, { volume, preset.volume }
    };

    // The name matches in any case and with a hyphen for the space, but presetName must hold the
    // preset's own spelling.
    for (const auto& arguments : { std::vector<const char*> { "--preset", "leslie fast", "a.wav" },
                                   std::vector<const char*> { "--preset=LESLIE-FAST", "a.wav" } })
    {
        const auto result = parse (arguments);
        ASSERT_TRUE (result.ok()) << result.error;
        EXPECT_EQ (result.options.parameterValues, fromPreset);
        EXPECT_EQ (result.options.presetName, "Leslie Fast");
    }

    // The rate stands before the preset and the volume after it, so the preset must not overwrite
    // the one and must give way to the other; the remaining three values stay the preset's.
    auto expected = fromPreset;
    expected[rate] = 3.0f;
    expected[volume] = -1.0f;
    EXPECT_EQ (parse ({ "--rate", "3", "--preset", "Leslie Fast", "--volume", "-1", "a.wav" }).options.parameterValues, expected);
}
} // namespace
