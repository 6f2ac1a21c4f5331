#pragma once

#include "tools/OutputFormat.h"
#include "tools/PendingOutputFile.h"
#include "tools/TpdfDither.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// Writes the processor's output as it is rendered, a piece at a time, into a
// pending output file: stereo, in the chosen format, dithered when the format
// has fewer bits than float. Nothing appears at the target until finish()
// succeeds; destroyed before that, it leaves nothing behind.
class RenderedFileWriter
{
public:
    RenderedFileWriter (const juce::File& target, const OutputFormat& format, double sampleRate);
    ~RenderedFileWriter();

    // Whether the temporary file and the format's writer could be created.
    juce::Result getStatus() const { return status; }

    // The first numFrames frames of a two-channel buffer.
    juce::Result write (const juce::AudioBuffer<float>& audio, int numFrames);

    juce::Result finish (bool replaceExisting);

private:
    const juce::File target;
    const OutputFormat format;
    PendingOutputFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    TpdfDither dither[2];
    std::vector<int> codes[2];
    juce::Result status = juce::Result::ok();
};
