/*
 * Translates between the text a user gives, the container and bit depth it stands for, and the
 * JUCE format object that writes it. File names are resolved through the same table as explicit
 * names, and the file extension is derived from the display name, so these spellings stay in step.
 * Parsing yields nullopt for anything unknown and leaves the error message to the caller.
 */
#include "tools/OutputFormat.h"

std::optional<OutputFormat::Container> OutputFormat::containerNamed (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    if (lower == "wav")
        return Container::wav;
    if (lower == "flac")
        return Container::flac;
    if (lower == "aiff" || lower == "aif")
        return Container::aiff;
    return std::nullopt;
}

std::optional<OutputFormat::Container> OutputFormat::containerForFile (const juce::String& fileName)
{
    // Only the text is examined, so the file need not exist. "take.FLAC" gives ".FLAC", and
    // without its dot that matches flac in any case.
    const auto extension = juce::File::createFileWithoutCheckingPath ("/" + fileName).getFileExtension();
    return extension.isEmpty() ? std::nullopt : containerNamed (extension.substring (1));
}

std::optional<int> OutputFormat::bitsNamed (const juce::String& text)
{
    if (text == "16")
        return 16;
    if (text == "24")
        return 24;
    // A plain "32" is not accepted; the "f" is required because 32 bits here always means float.
    if (text.equalsIgnoreCase ("32f"))
        return 32;
    return std::nullopt;
}

int OutputFormat::defaultBitsFor (Container c) noexcept
{
    return c == Container::wav ? 32 : 24;
}

bool OutputFormat::canHold (Container c, int bits) noexcept
{
    return bits == 16 || bits == 24 || (bits == 32 && c == Container::wav);
}

juce::String OutputFormat::containerName() const
{
    switch (container)
    {
        case Container::flac: return "FLAC";
        case Container::aiff: return "AIFF";
        case Container::wav: break;
    }
    return "WAV";
}

juce::String OutputFormat::extension() const
{
    // A file given as "aif" therefore still yields ".aiff" here.
    return "." + containerName().toLowerCase();
}

juce::String OutputFormat::description() const
{
    if (isFloat())
        return "32-bit float " + containerName();
    return juce::String (bitsPerSample) + "-bit " + containerName() + ", TPDF dither";
}

juce::Result OutputFormat::checkLength (juce::int64 frames, int channels) const
{
    if (container != Container::aiff)
        return juce::Result::ok();

    // The sizes in an AIFF header are 32 bits; leave room for the header.
    const auto bytes = frames * channels * (bitsPerSample / 8);
    // The product is computed in 64 bits because frames is an int64. For 24-bit stereo, at 6 bytes
    // per frame, the limit is 715816959 frames, a little over four hours at 48 kHz.
    if (bytes > 0xffffffffLL - 65536)
        return juce::Result::fail ("the output would be larger than the 4 GB an AIFF file can hold (use --format wav or flac)");
    return juce::Result::ok();
}

std::unique_ptr<juce::AudioFormat> OutputFormat::createAudioFormat() const
{
    switch (container)
    {
        case Container::flac: return std::make_unique<juce::FlacAudioFormat>();
        case Container::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case Container::wav: break;
    }
    return std::make_unique<juce::WavAudioFormat>();
}
