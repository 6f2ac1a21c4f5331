/*
 * Turns the argument list into options or a one-line error, in a single pass followed by the
 * checks that need the whole command line. Each argument is split into a flag and perhaps a value,
 * takesValue decides whether the next argument is consumed, and the value is then checked against
 * the plug-in's own parameters or a set of accepted names. Output format, clashes between inputs
 * and outputs, and the preset's values wait until the pass is over, so the order of the options
 * does not matter to them. The help, version and preset texts are built here too.
 */
#include "tools/CommandLineParser.h"

#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace
{
// Ties a flag to the parameter it sets. The limits are left out on purpose of the table: parse
// asks the parameter for its range, so a new row needs only these three texts.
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

// Returns null for a flag outside the table, which both callers use as a test: takesValue to learn
// whether a value follows, parse to choose the numeric branch.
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

// "%g" shows a float bound as people write it (0.1, not 0.100000001).
juce::String formatBound (float bound)
{
    return juce::String::formatted ("%g", (double) bound);
}

// The words accepted for --shape are the texts the plug-in shows for its two
// positions ("Sine", "Square"), in any letter case.
std::optional<float> shapeForWord (const juce::String& word, const juce::AudioProcessorValueTreeState& parameters)
{
    // The two ends of the range are the two positions. getText wants a normalised value, hence the
    // conversion, but the value returned is the unconverted one, in the same scale as the other
    // entries of parameterValues.
    auto* shape = parameters.getParameter (ParameterIds::shape);
    const auto range = parameters.getParameterRange (ParameterIds::shape);

    for (const float candidate : { range.start, range.end })
        if (shape->getText (range.convertTo0to1 (candidate), 0).equalsIgnoreCase (word))
            return candidate;

    return std::nullopt;
}

// Builds the choice for the error message from the same texts shapeForWord compares with, so the
// message cannot name a word that is refused.
juce::String shapeWords (const juce::AudioProcessorValueTreeState& parameters)
{
    auto* shape = parameters.getParameter (ParameterIds::shape);
    const auto range = parameters.getParameterRange (ParameterIds::shape);
    return shape->getText (range.convertTo0to1 (range.start), 0).toLowerCase() + " or "
           + shape->getText (range.convertTo0to1 (range.end), 0).toLowerCase();
}

// Every option with a value must be known here, or parse treats it as a plain switch and reports
// it as unknown. The numeric ones come from their table; parse also calls this with the first two
// characters of an argument to recognise forms such as "-j4".
bool takesValue (const juce::String& flag)
{
    for (const auto* option : { "--shape", "-o", "--output", "-O", "--output-dir", "--spectrogram", "--preset",
                                "--format", "--bits", "-j", "--jobs" })
        if (flag == option)
            return true;
    return findNumericOption (flag) != nullptr;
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

// The keys must be the same ids the command line options store under, because parse relies on
// equal keys to let an explicit option win over the preset.
std::map<juce::String, float> valuesOf (const FactoryPreset& preset)
{
    return { { ParameterIds::shape, preset.shape }, { ParameterIds::rate, preset.rate }, { ParameterIds::depth, preset.depth }, { ParameterIds::dryWet, preset.dryWet }, { ParameterIds::volume, preset.volume } };
}

juce::String presetNames()
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add (preset.name);
    return names.joinIntoString (", ");
}

std::optional<int> parseJobs (const juce::String& text)
{
    // Four digits at most keep the conversion far from overflow. Signs and spaces are refused by
    // the digit test, "007" gives 7, and "0" passes this line but fails the next check.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 4)
        return std::nullopt;
    const int jobs = text.getIntValue();
    return jobs >= 1 ? std::optional<int> (jobs) : std::nullopt;
}

// Inputs and outputs that cannot go together, or an empty string.
juce::String problemWithInputsAndOutputs (const RenderOptions& options)
{
    // The first problem found is the one reported. A demo has no input paths, so it passes the two
    // checks on several inputs; an output directory is accepted with any number of inputs.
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
} // namespace

CommandLineParser::Result CommandLineParser::parse (const juce::StringArray& arguments,
                                                    const juce::AudioProcessorValueTreeState& parameters)
{
    Result result;
    auto& options = result.options;
    // Returns a copy of the result with the error set. Options read before the failure stay in it,
    // so a caller has to look at the error before using them.
    auto fail = [&result] (const juce::String& message) {
        result.error = message;
        return result;
    };

    bool optionsEnded = false;
    // Optional, so that after the loop a format or sample size that was asked for can be told from
    // one still to be chosen.
    std::optional<OutputFormat::Container> format;
    std::optional<int> bitsPerSample;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone "-" counts as an input name, not as an option. After "--" everything does, so
        // "-take.wav" can be given as a file, and so would a second "--".
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            if (argument.isEmpty())
                return fail ("an input file name is empty");
            options.inputPaths.add (argument);
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // "--rate=5" and "--rate 5" mean the same, as do "-j4" and "-j 4".
        auto flag = argument;
        juce::String value;
        // Kept apart from the value itself, because "--output=" does give a value, an empty one,
        // and must not swallow the next argument.
        bool hasValue = false;
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            // Split at the first '=' only, so "--output=a=b.wav" names the file "a=b.wav".
            flag = argument.upToFirstOccurrenceOf ("=", false, false);
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }
        else if (! argument.startsWith ("--") && argument.length() > 2 && takesValue (argument.substring (0, 2)))
        {
            // "-oout.wav" becomes "-o" and "out.wav". Only short options with a value are split:
            // "-hV" stays whole and ends as an unknown option.
            flag = argument.substring (0, 2);
            value = argument.substring (2);
            hasValue = true;
        }

        if (! takesValue (flag))
        {
            if (hasValue)
                return fail ("option " + flag + " takes no value");
            // Parsing goes on after --help and the like, so a mistake further along the command
            // line is still reported as an error.
            if (flag == "--help" || flag == "-h")
                options.showHelp = true;
            else if (flag == "--version" || flag == "-V")
                options.showVersion = true;
            else if (flag == "--list-presets")
                options.listPresets = true;
            else if (flag == "--demo")
                options.demo = true;
            else if (flag == "--force")
                options.force = true;
            else if (flag == "--tail")
                options.tail = true;
            else
                return fail ("unknown option '" + flag + "' (see --help)");
            continue;
        }

        if (! hasValue)
        {
            if (i + 1 >= arguments.size())
                return fail ("option " + flag + " needs a value");
            // The next argument is taken whatever it looks like, which is what lets "--volume -3"
            // work. Advancing i keeps the loop from reading it again as an option.
            value = arguments[++i];
        }

        if (const auto* numeric = findNumericOption (flag))
        {
            const auto number = parseNumber (value);
            if (! number)
                return fail ("option " + flag + ": '" + value + "' is not a number");

            // The limits come from the plug-in's parameter and both ends are allowed. A value
            // outside is refused, not clamped, so a render never runs with a setting other than
            // the one typed.
            const auto range = parameters.getParameterRange (numeric->parameterId);
            if (*number < range.start || *number > range.end)
                return fail ("option " + flag + ": " + value + " " + numeric->unit + " is out of range ("
                             + formatBound (range.start) + " to " + formatBound (range.end) + " " + numeric->unit + ")");

            // Assignment replaces an earlier value, so the last of two "--rate" options counts.
            options.parameterValues[numeric->parameterId] = *number;
        }
        else if (flag == "--shape")
        {
            const auto shape = shapeForWord (value, parameters);
            if (! shape)
                return fail ("option --shape: '" + value + "' is not " + shapeWords (parameters));
            options.parameterValues[ParameterIds::shape] = *shape;
        }
        else if (flag == "--preset")
        {
            const auto* preset = presetNamed (value);
            if (preset == nullptr)
                return fail ("option --preset: no preset named '" + value + "' (there are " + presetNames() + ")");
            // Only the preset's own spelling of its name is stored now. Its values are merged
            // after the loop, when it is known which parameters were set explicitly.
            options.presetName = preset->name;
        }
        else if (flag == "--format")
        {
            const auto container = OutputFormat::containerNamed (value);
            if (! container)
                return fail ("option --format: '" + value + "' is not wav, flac or aiff");
            // Whether the container can hold the sample size is not checked here, as --bits may
            // still follow or may have come first.
            format = *container;
        }
        else if (flag == "--bits")
        {
            const auto bits = OutputFormat::bitsNamed (value);
            if (! bits)
                return fail ("option --bits: '" + value + "' is not 16, 24 or 32f");
            bitsPerSample = *bits;
        }
        else if (flag == "-j" || flag == "--jobs")
        {
            const auto jobs = parseJobs (value);
            if (! jobs)
                return fail ("option " + flag + ": '" + value + "' is not a number of files from 1 up");
            options.jobs = *jobs;
        }
        else
        {
            // What is left are the options that take a path. The last branch below stores anything
            // not matched by then as the output file, so a new option added to takesValue needs
            // its own branch before this one.
            if (value.isEmpty())
                return fail ("option " + flag + " needs a " + (flag == "-O" || flag == "--output-dir" ? "directory" : "file") + " name");
            if (flag == "--spectrogram")
                options.spectrogramPath = value;
            else if (flag == "-O" || flag == "--output-dir")
                options.outputDirectory = value;
            else
                options.outputPath = value;
        }
    }

    // Leaves before the checks on inputs, so "--help" alone is not answered with a missing input
    // file.
    if (options.showHelp || options.showVersion || options.listPresets)
        return result;

    if (const auto problem = problemWithInputsAndOutputs (options); problem.isNotEmpty())
        return fail (problem);

    // Without --format, an output file's extension says what it should be.
    if (! format && options.outputPath.isNotEmpty())
        format = OutputFormat::containerForFile (options.outputPath);
    // The container has to be settled first because the default sample size depends on it, and
    // only then can the pair be checked. With "-o x.flac --bits 32f" the extension picks FLAC, and
    // the pair is refused. If the extension gives no format either, WAV is used.
    options.format.container = format.value_or (OutputFormat::Container::wav);
    options.format.bitsPerSample = bitsPerSample.value_or (OutputFormat::defaultBitsFor (options.format.container));
    if (! OutputFormat::canHold (options.format.container, options.format.bitsPerSample))
        return fail (options.format.containerName() + " cannot hold 32-bit float samples (use --bits 16 or 24)");

    // The preset gives every parameter a value; options given on the command
    // line win over it wherever they stand.
    if (const auto* preset = presetNamed (options.presetName))
        for (const auto& [id, presetValue] : valuesOf (*preset))
            options.parameterValues.try_emplace (id, presetValue);

    return result;
}

// The ranges, defaults and shape words are plain text here, not read from the parameters, so a
// change to a parameter or an option has to be repeated by hand.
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
           "      --shape=sine|square  LFO shape [sine]\n"
           "      --rate=HZ            LFO rate, 0.1 to 10000 [0.1]\n"
           "      --depth=PERCENT      vibrato depth, 0 to 100 [0]\n"
           "      --dry-wet=PERCENT    share of the vibrato signal, 0 to 100 [100]\n"
           "      --volume=DB          output volume, -12 to 12 [0]\n"
           "      --preset=NAME        start from a factory preset's five values; any of\n"
           "                           the options above, wherever it stands on the\n"
           "                           command line, overrides the preset's value.\n"
           "                           Names ignore case; '-' may stand for a space\n"
           "      --list-presets       list the factory presets and their values\n"
           "\n"
           "Output:\n"
           "  -o, --output=FILE        output file, for a single INPUT [INPUT's name +\n"
           "                           \"-veltrano\" and the format's extension, next to\n"
           "                           the input; veltrano-demo.wav with --demo]\n"
           "  -O, --output-dir=DIR     write every output into DIR, named as above\n"
           "      --format=wav|flac|aiff\n"
           "                           container [wav, or what -o's extension says]\n"
           "      --bits=16|24|32f     sample format: 16 or 24 bits with TPDF dither, or\n"
           "                           32-bit float (WAV only) [32f for WAV, 24 for FLAC\n"
           "                           and AIFF]. WAV outputs past 4 GB become RF64\n"
           "      --spectrogram=FILE   also draw input and output spectrograms, with\n"
           "                           frequency and time axes, to a PNG (one INPUT only)\n"
           "      --tail               go on past the input's end, on silence, for as\n"
           "                           long as the vibrato still plays back delayed\n"
           "                           input: the longest delay the settings reach,\n"
           "                           up to 5 s [stop at the input's end]\n"
           "      --force              replace existing output files (never an input)\n"
           "\n"
           "Running:\n"
           "  -j, --jobs=N             render N files at once [one per CPU core]\n"
           "      --demo               render a built-in 4 s chord instead of a file;\n"
           "                           unless given, rate is 5 Hz and depth 3 % for it\n"
           "  -h, --help               display this help and exit\n"
           "  -V, --version            output version information and exit\n"
           "\n"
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
    // The width up to the "Shape" heading. The heading's columns match the widths in the row
    // format below: six characters for the shape, then 9, 9, 11 and 11, each after two spaces.
    constexpr int nameColumn = 18;
    juce::String text;
    text << juce::String ("Preset").paddedRight (' ', nameColumn) << "Shape   Rate (Hz)  Depth (%)  Dry/wet (%)  Volume (dB)\n";
    for (const auto& preset : factoryPresets)
    {
        const juce::String name (preset.name);
        // A name of 17 characters would leave one space in an 18-wide column, so the width grows
        // to 19. The row then shifts right, but the two-space gap holds. "sine  " is padded to the
        // length of "square" for the same alignment.
        text << name.paddedRight (' ', juce::jmax (nameColumn, name.length() + 2)) << (preset.shape >= 0.5f ? "square" : "sine  ")
             << juce::String::formatted ("  %9g  %9g  %11g  %11g\n", (double) preset.rate, (double) preset.depth,
                                         (double) preset.dryWet, (double) preset.volume);
    }
    return text;
}
