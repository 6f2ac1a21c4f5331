#include "tools/CommandLineParser.h"

#include "processor/ParameterIds.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace
{
struct NumericOption
{
    const char* flag;
    const char* parameterId;
    const char* unit;
};

// Units are those the host shows next to each value.
constexpr NumericOption numericOptions[] = {
    { "--rate", ParameterIds::rate, "Hz" },
    { "--depth", ParameterIds::depth, "%" },
    { "--dry-wet", ParameterIds::dryWet, "%" },
    { "--volume", ParameterIds::volume, "dB" },
};

const NumericOption* findNumericOption (const juce::String& flag)
{
    for (const auto& option : numericOptions)
        if (flag == option.flag)
            return &option;
    return nullptr;
}

// Strict: the whole text must be one finite decimal number. A leading '+' is
// allowed because "+3" is how people write a volume boost.
std::optional<float> parseNumber (const juce::String& text)
{
    const auto s = text.toStdString();
    const char* begin = s.data();
    const char* const end = begin + s.size();

    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }

    double value = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, value);
    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;

    // The parameter holds a float: check the value it will really get.
    const auto asFloat = (float) value;
    if (! std::isfinite (asFloat))
        return std::nullopt;
    return asFloat;
}

// "%g" shows a float bound as people write it (0.1, not 0.100000001).
juce::String formatBound (float bound)
{
    return juce::String::formatted ("%g", (double) bound);
}

// The words accepted for --shape are the texts the plug-in shows for its two
// positions ("Sine", "Square"), in any letter case.
std::optional<float> shapeForWord (const juce::String& word, const juce::AudioProcessorValueTreeState& parameters)
{
    auto* shape = parameters.getParameter (ParameterIds::shape);
    const auto range = parameters.getParameterRange (ParameterIds::shape);

    for (const float candidate : { range.start, range.end })
        if (shape->getText (range.convertTo0to1 (candidate), 0).equalsIgnoreCase (word))
            return candidate;

    return std::nullopt;
}

juce::String shapeWords (const juce::AudioProcessorValueTreeState& parameters)
{
    auto* shape = parameters.getParameter (ParameterIds::shape);
    const auto range = parameters.getParameterRange (ParameterIds::shape);
    return shape->getText (range.convertTo0to1 (range.start), 0).toLowerCase() + " or "
           + shape->getText (range.convertTo0to1 (range.end), 0).toLowerCase();
}

bool takesValue (const juce::String& flag)
{
    return findNumericOption (flag) != nullptr || flag == "--shape" || flag == "-o" || flag == "--output"
           || flag == "--spectrogram";
}
} // namespace

CommandLineParser::Result CommandLineParser::parse (const juce::StringArray& arguments,
                                                    const juce::AudioProcessorValueTreeState& parameters)
{
    Result result;
    auto& options = result.options;
    auto fail = [&result] (const juce::String& message) {
        result.error = message;
        return result;
    };

    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            if (options.inputPath.isNotEmpty())
                return fail ("only one input file can be given (got '" + options.inputPath + "' and '" + argument + "')");
            if (argument.isEmpty())
                return fail ("the input file name is empty");
            options.inputPath = argument;
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // "--rate=5" and "--rate 5" mean the same.
        auto flag = argument;
        juce::String value;
        bool hasValue = false;
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            flag = argument.upToFirstOccurrenceOf ("=", false, false);
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        if (! takesValue (flag))
        {
            if (hasValue)
                return fail ("option " + flag + " takes no value");
            if (flag == "--help" || flag == "-h")
                options.showHelp = true;
            else if (flag == "--demo")
                options.demo = true;
            else if (flag == "--force")
                options.force = true;
            else
                return fail ("unknown option '" + flag + "' (see --help)");
            continue;
        }

        if (! hasValue)
        {
            if (i + 1 >= arguments.size())
                return fail ("option " + flag + " needs a value");
            value = arguments[++i];
        }

        if (const auto* numeric = findNumericOption (flag))
        {
            const auto number = parseNumber (value);
            if (! number)
                return fail ("option " + flag + ": '" + value + "' is not a number");

            const auto range = parameters.getParameterRange (numeric->parameterId);
            if (*number < range.start || *number > range.end)
                return fail ("option " + flag + ": " + value + " " + numeric->unit + " is out of range ("
                             + formatBound (range.start) + " to " + formatBound (range.end) + " " + numeric->unit + ")");

            options.parameterValues[numeric->parameterId] = *number;
        }
        else if (flag == "--shape")
        {
            const auto shape = shapeForWord (value, parameters);
            if (! shape)
                return fail ("option --shape: '" + value + "' is not " + shapeWords (parameters));
            options.parameterValues[ParameterIds::shape] = *shape;
        }
        else
        {
            if (value.isEmpty())
                return fail ("option " + flag + " needs a file name");
            (flag == "--spectrogram" ? options.spectrogramPath : options.outputPath) = value;
        }
    }

    if (options.showHelp)
        return result;

    if (options.demo && options.inputPath.isNotEmpty())
        return fail ("give either an input file or --demo, not both");
    if (! options.demo && options.inputPath.isEmpty())
        return fail ("no input file given (try --demo, or --help)");

    return result;
}

juce::String CommandLineParser::usage()
{
    return "Usage: veltrano-render [options] INPUT\n"
           "       veltrano-render --demo [options]\n"
           "\n"
           "Renders an audio file (WAV, AIFF or FLAC, mono or stereo) through the Veltrano\n"
           "vibrato and writes a stereo 32-bit float WAV at the input's sample rate.\n"
           "\n"
           "Parameters, in the units the plug-in shows (default in brackets):\n"
           "  --shape sine|square    LFO shape [sine]\n"
           "  --rate HZ              LFO rate, 0.1 to 10000 [0.1]\n"
           "  --depth PERCENT        vibrato depth, 0 to 100 [0]\n"
           "  --dry-wet PERCENT      share of the vibrato signal, 0 to 100 [100]\n"
           "  --volume DB            output volume, -12 to 12 [0]\n"
           "\n"
           "Files:\n"
           "  -o, --output FILE      output WAV [INPUT's name + \"-veltrano.wav\",\n"
           "                         or veltrano-demo.wav with --demo]\n"
           "  --spectrogram FILE     also draw input and output spectrograms to a PNG\n"
           "  --force                replace existing output files (never the input)\n"
           "  --demo                 render a built-in 4 s chord instead of a file; unless\n"
           "                         given, rate is 5 Hz and depth 3 % for it\n"
           "  -h, --help             show this help\n"
           "\n"
           "The output has the input's length: the effect has no tail.\n";
}
