#include "tools/CommandLineParser.h"

#include "processor/FactoryPresets.h"
#include "processor/ParameterTable.h"
#include "processor/ParameterText.h"
#include "tools/DemoSignal.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace
{
// What the options read into while the command line is parsed.
struct ParseState
{
    RenderOptions& options;
    const juce::AudioProcessorValueTreeState& parameters;
    std::optional<OutputFormat::Container> format;
    std::optional<int> bitsPerSample;
};

struct Option;

// Reads one option's value into the state; an empty result, or the problem.
// flag is the option as written (a long or a short flag).
using ValueReader = juce::String (*) (ParseState&, const Option&, const juce::String& flag, const juce::String& value);
using Switch = bool RenderOptions::*;

enum class Section
{
    parameters,
    output,
    running
};

// One option: how it is written, what it does and its lines in --help. An
// option has either a reader (it takes a value) or a switch (it does not).
struct Option
{
    Section section;
    const char* shortFlag; // "-o", or nullptr
    const char* longFlag;
    juce::String valueName; // what --help calls its value; empty for a switch
    ValueReader reader;
    Switch flagged;
    const ParameterInfo* parameter; // the parameter it sets, whose range and default --help shows
    juce::String help;              // lines of --help, the first beside the option
};

// Strict: the whole text must be one finite decimal number. A leading '+' is
// allowed because "+3" is how people write a volume boost.
std::optional<float> parseNumber (const juce::String& text)
{
    // The copy must outlive the parsing, since begin, end and stop all point into it.
    const auto s = text.toStdString();
    const char* begin = s.data();
    const char* const end = begin + s.size();

    // from_chars does not accept a leading '+', so it is stepped over here. Without the second
    // test "+-3" would then pass as -3.
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }

    double value = 0.0;
    // from_chars ignores the locale, so the decimal sign is a point on every system. It stops at
    // the first character it cannot use: for "5Hz" stop is at the 'H' and not at end, which
    // refuses the text. An empty text or a lone "+" leaves begin equal to end.
    const auto [stop, error] = std::from_chars (begin, end, value);
    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;

    // The parameter holds a float: check the value it will really get.
    const auto asFloat = (float) value;
    // from_chars also accepts "inf" and "nan", which get as far as this test.
    if (! std::isfinite (asFloat))
        return std::nullopt;
    return asFloat;
}

// "%g" shows a float as people write it (0.1, not 0.100000001).
juce::String formatBound (float bound)
{
    return juce::String::formatted ("%g", (double) bound);
}

// The value a numeric parameter option names, checked against the
// parameter's range as the processor has it.
juce::String readParameterValue (ParseState& state, const Option& option, const juce::String& flag, const juce::String& value)
{
    const auto& parameter = *option.parameter;
    const juce::String unit = parameter.unit;

    const auto number = parseNumber (value);
    if (! number)
        return "option " + flag + ": '" + value + "' is not a number";

    const auto range = state.parameters.getParameterRange (parameter.id);
    if (*number < range.start || *number > range.end)
        return "option " + flag + ": " + value + " " + unit + " is out of range (" + formatBound (range.start) + " to "
               + formatBound (range.end) + " " + unit + ")";

    state.options.parameterValues[parameter.id] = *number;
    return {};
}

// The words accepted for --shape are the texts the plug-in shows for its
// positions ("Sine", "Square"), in any letter case.
juce::String readShape (ParseState& state, const Option&, const juce::String&, const juce::String& word)
{
    const auto labels = getShapeLabels();
    const auto range = state.parameters.getParameterRange (ParameterTable::shape.id);

    for (int position = 0; position < labels.size(); ++position)
    {
        if (labels[position].equalsIgnoreCase (word))
        {
            state.options.parameterValues[ParameterTable::shape.id] = range.start + (float) position * range.interval;
            return {};
        }
    }

    return "option --shape: '" + word + "' is not " + labels.joinIntoString (" or ").toLowerCase();
}

// Preset names have spaces; "deep-slow-sweep" saves quoting.
const FactoryPreset* presetNamed (const juce::String& name)
{
    // The name is tried as typed first, so a preset with a real hyphen in its name would still be
    // found; only then do '-' and '_' become spaces. Null means that neither spelling matched.
    if (const auto* preset = findFactoryPreset (name.toRawUTF8()))
        return preset;
    return findFactoryPreset (name.replaceCharacters ("-_", "  ").toRawUTF8());
}

juce::String readPreset (ParseState& state, const Option&, const juce::String&, const juce::String& name)
{
    const auto* preset = presetNamed (name);
    if (preset == nullptr)
    {
        juce::StringArray names;
        for (const auto& each : factoryPresets)
            names.add (each.name);
        return "option --preset: no preset named '" + name + "' (there are " + names.joinIntoString (", ") + ")";
    }

    state.options.presetName = preset->name;
    return {};
}

juce::String readFormat (ParseState& state, const Option&, const juce::String&, const juce::String& value)
{
    state.format = OutputFormat::containerNamed (value);
    return state.format ? juce::String() : "option --format: '" + value + "' is not wav, flac or aiff";
}

juce::String readBits (ParseState& state, const Option&, const juce::String&, const juce::String& value)
{
    state.bitsPerSample = OutputFormat::bitsNamed (value);
    return state.bitsPerSample ? juce::String() : "option --bits: '" + value + "' is not 16, 24 or 32f";
}

juce::String readJobs (ParseState& state, const Option&, const juce::String& flag, const juce::String& value)
{
    const int jobs = value.getIntValue();
    if (value.isEmpty() || ! value.containsOnly ("0123456789") || value.length() > 4 || jobs < 1)
        return "option " + flag + ": '" + value + "' is not a number of files from 1 up";

    state.options.jobs = jobs;
    return {};
}

template <juce::String RenderOptions::*path>
juce::String readFileName (ParseState& state, const Option&, const juce::String& flag, const juce::String& value)
{
    if (value.isEmpty())
        return "option " + flag + " needs a " + (path == &RenderOptions::outputDirectory ? "directory" : "file") + " name";

    state.options.*path = value;
    return {};
}

Option parameterOption (const char* flag, const char* valueName, const ParameterInfo& parameter, const char* what)
{
    return { Section::parameters, nullptr, flag, valueName, readParameterValue, nullptr, &parameter,
             juce::String (what) + ", " + formatBound (parameter.start) + " to " + formatBound (parameter.end) + " ["
                 + formatBound (parameter.defaultValue) + "]" };
}

// Every option, in the order --help lists them.
const std::vector<Option>& allOptions()
{
    static const std::vector<Option> options = [] {
        const auto shapes = getShapeLabels();
        const auto shapeWords = shapes.joinIntoString ("|").toLowerCase();
        const auto defaultShape = shapeTextForValue (ParameterTable::shape.defaultValue).toLowerCase();

        return std::vector<Option> {
            { Section::parameters, nullptr, "--shape", shapeWords, readShape, nullptr, &ParameterTable::shape,
              "LFO shape [" + defaultShape + "]" },
            parameterOption ("--rate", "HZ", ParameterTable::rate, "LFO rate"),
            parameterOption ("--depth", "PERCENT", ParameterTable::depth, "vibrato depth"),
            parameterOption ("--dry-wet", "PERCENT", ParameterTable::dryWet, "share of the vibrato signal"),
            parameterOption ("--volume", "DB", ParameterTable::volume, "output volume"),
            { Section::parameters, nullptr, "--preset", "NAME", readPreset, nullptr, nullptr,
              "start from a factory preset's five values; any of\n"
              "the options above, wherever it stands on the\n"
              "command line, overrides the preset's value.\n"
              "Names ignore case; '-' may stand for a space" },
            { Section::parameters, nullptr, "--list-presets", {}, nullptr, &RenderOptions::listPresets, nullptr, "list the factory presets and their values" },

            { Section::output, "-o", "--output", "FILE", readFileName<&RenderOptions::outputPath>, nullptr, nullptr,
              "output file, for a single INPUT [INPUT's name +\n"
              "\"-veltrano\" and the format's extension, next to\n"
              "the input; veltrano-demo.wav with --demo]" },
            { Section::output, "-O", "--output-dir", "DIR", readFileName<&RenderOptions::outputDirectory>, nullptr, nullptr,
              "write every output into DIR, named as above" },
            { Section::output, nullptr, "--format", "wav|flac|aiff", readFormat, nullptr, nullptr,
              "container [wav, or what -o's extension says]" },
            { Section::output, nullptr, "--bits", "16|24|32f", readBits, nullptr, nullptr,
              "sample format: 16 or 24 bits with TPDF dither, or\n"
              "32-bit float (WAV only) [32f for WAV, 24 for FLAC\n"
              "and AIFF]. WAV outputs past 4 GB become RF64" },
            { Section::output, nullptr, "--spectrogram", "FILE", readFileName<&RenderOptions::spectrogramPath>, nullptr, nullptr,
              "also draw input and output spectrograms, with\n"
              "frequency and time axes, to a PNG (one INPUT only)" },
            { Section::output, nullptr, "--tail", {}, nullptr, &RenderOptions::tail, nullptr, "go on past the input's end, on silence, for as\n"
                                                                                              "long as the vibrato still plays back delayed\n"
                                                                                              "input: the longest delay the settings reach,\n"
                                                                                              "up to 5 s [stop at the input's end]" },
            { Section::output, nullptr, "--force", {}, nullptr, &RenderOptions::force, nullptr, "replace existing output files (never an input)" },

            { Section::running, "-j", "--jobs", "N", readJobs, nullptr, nullptr, "render N files at once [one per CPU core]" },
            { Section::running, nullptr, "--demo", {}, nullptr, &RenderOptions::demo, nullptr, "render a built-in 4 s chord instead of a file;\n"
                                                                                               "unless given, rate is "
                                                                                                   + formatBound (DemoSignal::rateHz) + " Hz and depth " + formatBound (DemoSignal::depthPercent) + " % for it" },
            { Section::running, "-h", "--help", {}, nullptr, &RenderOptions::showHelp, nullptr, "display this help and exit" },
            { Section::running, "-V", "--version", {}, nullptr, &RenderOptions::showVersion, nullptr, "output version information and exit" },
        };
    }();
    return options;
}

const Option* findOption (const juce::String& flag)
{
    for (const auto& option : allOptions())
        if (flag == option.longFlag || (option.shortFlag != nullptr && flag == option.shortFlag))
            return &option;
    return nullptr;
}

bool takesValue (const juce::String& flag)
{
    const auto* option = findOption (flag);
    return option != nullptr && option->reader != nullptr;
}

// An option argument as flag and value: "--rate=5" and "--rate 5" mean the
// same, as do "-j4" and "-j 4". The value is taken from the next argument
// when the option needs one and its own argument holds none.
struct SplitOption
{
    juce::String flag;
    juce::String value;
    bool hasValue = false;
};

SplitOption splitOption (const juce::String& argument)
{
    if (argument.startsWith ("--") && argument.containsChar ('='))
        return { argument.upToFirstOccurrenceOf ("=", false, false), argument.fromFirstOccurrenceOf ("=", false, false), true };
    if (! argument.startsWith ("--") && argument.length() > 2 && takesValue (argument.substring (0, 2)))
        return { argument.substring (0, 2), argument.substring (2), true };
    return { argument, {}, false };
}

// An argument that is not an option names an input file.
juce::String readInput (ParseState& state, const juce::String& argument)
{
    state.options.inputPaths.add (argument);
    return argument.isEmpty() ? "an input file name is empty" : juce::String();
}

// The option at arguments[i], and its value: from the same argument, or the
// next one, which i then moves past.
juce::String readOption (ParseState& state, const juce::StringArray& arguments, int& i)
{
    const auto [flag, value, hasValue] = splitOption (arguments[i]);
    const auto* option = findOption (flag);

    if (option == nullptr)
        return "unknown option '" + flag + "' (see --help)";

    if (option->reader == nullptr)
    {
        if (hasValue)
            return "option " + flag + " takes no value";
        state.options.*(option->flagged) = true;
        return {};
    }

    if (! hasValue && i + 1 >= arguments.size())
        return "option " + flag + " needs a value";
    return option->reader (state, *option, flag, hasValue ? value : arguments[++i]);
}

// Every argument in turn, up to the first problem. After "--" every argument
// is an input, even one that starts with '-'; "-" alone is an input too.
juce::String readArguments (ParseState& state, const juce::StringArray& arguments)
{
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        juce::String problem;

        if (argument == "--" && ! optionsEnded)
            optionsEnded = true;
        else if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
            problem = readInput (state, argument);
        else
            problem = readOption (state, arguments, i);

        if (problem.isNotEmpty())
            return problem;
    }
    return {};
}

// Inputs and outputs that cannot go together, or an empty string.
juce::String problemWithInputsAndOutputs (const RenderOptions& options)
{
    if (options.demo && ! options.inputPaths.isEmpty())
        return "give either input files or --demo, not both";
    if (! options.demo && options.inputPaths.isEmpty())
        return "no input file given (try --demo, or --help)";
    if (options.outputPath.isNotEmpty() && options.outputDirectory.isNotEmpty())
        return "give either -o FILE or -O DIRECTORY, not both";

    const auto inputs = juce::String (options.inputPaths.size());
    if (options.inputPaths.size() > 1 && options.outputPath.isNotEmpty())
        return "-o names one output file, but " + inputs + " inputs were given (use -O DIRECTORY)";
    if (options.inputPaths.size() > 1 && options.spectrogramPath.isNotEmpty())
        return "--spectrogram names one picture, but " + inputs + " inputs were given";
    return {};
}

// What the options together decide once all are read: the output format,
// and the preset's values for the parameters the command line left out.
juce::String finish (ParseState& state)
{
    auto& options = state.options;

    if (const auto problem = problemWithInputsAndOutputs (options); problem.isNotEmpty())
        return problem;

    // Without --format, an output file's extension says what it should be.
    if (! state.format && options.outputPath.isNotEmpty())
        state.format = OutputFormat::containerForFile (options.outputPath);
    options.format.container = state.format.value_or (OutputFormat::Container::wav);
    options.format.bitsPerSample = state.bitsPerSample.value_or (OutputFormat::defaultBitsFor (options.format.container));
    if (! OutputFormat::canHold (options.format.container, options.format.bitsPerSample))
        return options.format.containerName() + " cannot hold 32-bit float samples (use --bits 16 or 24)";

    // The preset gives every parameter a value; options given on the command
    // line win over it wherever they stand.
    if (const auto* preset = presetNamed (options.presetName))
        for (const auto& [id, presetValue] : valuesOf (*preset))
            options.parameterValues.try_emplace (id, presetValue);

    return {};
}

// One section of --help: each option's flags, then its help lines in a
// column of their own (on the next line when the flags reach into it).
juce::String usageOf (Section section)
{
    constexpr int helpColumn = 27;
    const juce::String indent = juce::String().paddedRight (' ', helpColumn);

    juce::String text;
    for (const auto& option : allOptions())
    {
        if (option.section != section)
            continue;

        juce::String flags = option.shortFlag != nullptr ? juce::String ("  ") + option.shortFlag + ", " : juce::String ("      ");
        flags << option.longFlag;
        if (option.valueName.isNotEmpty())
            flags << "=" << option.valueName;

        text << (flags.length() + 2 <= helpColumn ? flags.paddedRight (' ', helpColumn) : flags + "\n" + indent);
        text << option.help.replace ("\n", "\n" + indent) << "\n";
    }
    return text;
}
} // namespace

CommandLineParser::Result CommandLineParser::parse (const juce::StringArray& arguments,
                                                    const juce::AudioProcessorValueTreeState& parameters)
{
    Result result;
    ParseState state { result.options, parameters, {}, {} };
    result.error = readArguments (state, arguments);

    const auto& options = result.options;
    if (result.error.isEmpty() && ! (options.showHelp || options.showVersion || options.listPresets))
        result.error = finish (state);

    return result;
}

juce::String CommandLineParser::usage()
{
    return "Usage: veltrano-render [OPTION]... INPUT...\n"
           "  or:  veltrano-render --demo [OPTION]...\n"
           "Render audio files through the Veltrano vibrato, without a host.\n"
           "\n"
           "Each INPUT (WAV, AIFF or FLAC, mono or stereo) is streamed through the same\n"
           "processor the plug-in uses and written as a stereo file at its own sample\n"
           "rate, by default a 32-bit float WAV, which holds the processor's output to\n"
           "the bit. Memory use does not grow with the length of a file.\n"
           "\n"
           "Parameters, in the units the plug-in shows (default in brackets):\n"
           + usageOf (Section::parameters)
           + "\n"
             "Output:\n"
           + usageOf (Section::output)
           + "\n"
             "Running:\n"
           + usageOf (Section::running)
           + "\n"
             "A value may follow its option after '=' or as the next argument; '--' ends\n"
             "the options. The output has the input's length; --tail adds the delayed\n"
             "end of the signal, as many samples as the settings' longest delay takes.\n"
             "Outputs are written through a temporary file and synced before they take\n"
             "their name, so a failure never leaves a half-written file. With several\n"
             "inputs, each finished file gets one line on standard output; a file that\n"
             "fails is reported on standard error and skipped, and the others go on. A\n"
             "progress bar with the speed as a multiple of real time and the time left\n"
             "is drawn on standard error when it is a terminal.\n"
             "\n"
             "Exit status:\n"
             "  0  every file was rendered\n"
             "  1  a file could not be read, rendered or written\n"
             "  2  the command line is wrong\n";
}

juce::String CommandLineParser::version()
{
    // Starting from a juce::String makes the '+' join text; two bare string literals could not be
    // added.
    return juce::String ("veltrano-render ") + VELTRANO_VERSION + "\n";
}

// Scripts read the rows too (the packaged manual's presets section): within a
// row the columns are at least two spaces apart, and names have single spaces.
juce::String CommandLineParser::presetList()
{
    constexpr int nameColumn = 18;
    juce::String text;
    text << juce::String ("Preset").paddedRight (' ', nameColumn) << "Shape   Rate (Hz)  Depth (%)  Dry/wet (%)  Volume (dB)\n";
    for (const auto& preset : factoryPresets)
    {
        const juce::String name (preset.name);
        text << name.paddedRight (' ', juce::jmax (nameColumn, name.length() + 2))
             << shapeTextForValue (preset.shape).toLowerCase().paddedRight (' ', 6)
             << juce::String::formatted ("  %9g  %9g  %11g  %11g\n", (double) preset.rate, (double) preset.depth,
                                         (double) preset.dryWet, (double) preset.volume);
    }
    return text;
}
