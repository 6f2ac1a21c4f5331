#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tools/CommandLineParser.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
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

struct ValidCase
{
    std::vector<const char*> arguments;
    std::map<juce::String, float> values;
    const char* input;
};

TEST_F (CommandLineParserTest, AcceptsValuesInHostUnitsUpToTheRangeEnds)
{
    using namespace ParameterIds;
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
        EXPECT_EQ (result.options.inputPath, juce::String (c.input));
    }
}

TEST_F (CommandLineParserTest, ReadsFilesAndSwitches)
{
    const auto result = parse ({ "--demo", "-o", "out.wav", "--spectrogram=pic.png", "--force" });
    ASSERT_TRUE (result.ok()) << result.error;
    EXPECT_TRUE (result.options.demo);
    EXPECT_TRUE (result.options.force);
    EXPECT_EQ (result.options.outputPath, "out.wav");
    EXPECT_EQ (result.options.spectrogramPath, "pic.png");
    EXPECT_TRUE (result.options.inputPath.isEmpty());

    const auto help = parse ({ "--help" });
    ASSERT_TRUE (help.ok()) << help.error;
    EXPECT_TRUE (help.options.showHelp);
}

struct ErrorCase
{
    std::vector<const char*> arguments;
    const char* expectedText;
};

TEST_F (CommandLineParserTest, RejectsBadCommandLinesWithAMessageNamingTheProblem)
{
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
        { { "-o", "", "in.wav" }, "option -o needs a file name" },
        { {}, "no input file given" },
        { { "--demo", "in.wav" }, "either an input file or --demo" },
        { { "a.wav", "b.wav" }, "only one input file" },
    };

    for (const auto& c : cases)
    {
        const auto result = parse (c.arguments);
        EXPECT_FALSE (result.ok()) << c.expectedText;
        EXPECT_TRUE (result.error.contains (c.expectedText)) << "got: " << result.error;
        EXPECT_FALSE (result.error.containsChar ('\n')) << result.error;
    }
}
} // namespace
