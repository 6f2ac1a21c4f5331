#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

// The kind of file veltrano-render writes: container and sample format.
// 32-bit float keeps the processor's output to the bit; 16 and 24 bits are
// dithered down to.
class OutputFormat
{
public:
    enum class Container
    {
        wav,
        flac,
        aiff
    };

    Container container = Container::wav;
    int bitsPerSample = 32; // 32 means IEEE float; 16 and 24 are integers

    bool isFloat() const noexcept { return bitsPerSample == 32; }

    // "wav", "flac", "aiff" (and "aif"), in any letter case.
    static std::optional<Container> containerNamed (const juce::String& name);
    // The container a file name's extension implies, if any.
    static std::optional<Container> containerForFile (const juce::String& fileName);
    // "16", "24" or "32f".
    static std::optional<int> bitsNamed (const juce::String& text);

    // The sample format a container gets when none is asked for: float where
    // the container holds it, else 24 bits.
    static int defaultBitsFor (Container container) noexcept;
    static bool canHold (Container container, int bitsPerSample) noexcept;

    juce::String containerName() const; // "WAV", "FLAC", "AIFF"
    juce::String extension() const;     // ".wav", ".flac", ".aiff"
    juce::String description() const;   // e.g. "24-bit FLAC, TPDF dither"

    // A file of this many stereo frames fits the container's size fields
    // (WAV switches to RF64 by itself; AIFF cannot). Checked before rendering.
    juce::Result checkLength (juce::int64 frames, int channels) const;

    std::unique_ptr<juce::AudioFormat> createAudioFormat() const;
};
