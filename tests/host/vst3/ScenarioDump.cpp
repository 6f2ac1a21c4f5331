// Drives the plug-in module through a fixed host session (parameter changes,
// value texts, automated processing, saving and restoring state) and writes
// everything the host got back to a text file, one value per line.
//
// The same source is built for Linux and for Windows; two runs on the two
// platforms must write identical files, which shows that the Windows module
// computes the same audio and the same state bytes as the Linux one. The input
// signal and the automation are made with integer arithmetic only, so that the
// two runs feed the module exactly the same bits.
//
// Usage: Vst3ScenarioDump <output file>

#include "hosting/BuiltModule.h"
#include "hosting/HostParameterChanges.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ParameterIds.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using namespace vst3ids;
constexpr ParamID processorParams[] = { shapeId, rateId, depthId, dryWetId, volumeId };

std::string hex32 (std::uint32_t bits)
{
    char text[9];
    std::snprintf (text, sizeof (text), "%08x", bits);
    return text;
}

std::string floatBits (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return hex32 (bits);
}

std::string doubleBits (double value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return hex32 ((std::uint32_t) (bits >> 32)) + hex32 ((std::uint32_t) bits);
}

class Report
{
public:
    explicit Report (const char* path) : file (path, std::ios::binary) {}

    bool isOpen() const { return file.is_open(); }

    void line (const std::string& text) { file << text << '\n'; }

    void state (const std::string& label, const Bytes& bytes)
    {
        line ("state " + label + " " + std::to_string (bytes.size()) + " bytes");

        // Sixteen bytes a line keeps a difference easy to locate.
        for (size_t start = 0; start < bytes.size(); start += 16)
        {
            std::string row;

            for (size_t i = start; i < bytes.size() && i < start + 16; ++i)
                row += hex32 (bytes[i]).substr (6) + " ";

            line (row);
        }
    }

private:
    std::ofstream file;
};

// A fixed pseudo-random sequence (xorshift32), mapped to floats in [-0.5, 0.5)
// by integer operations and one exact scaling.
class NoiseSource
{
public:
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (std::int32_t) (state >> 8) / 16777216.0f - 0.5f;
    }

private:
    std::uint32_t state = 0x9E3779B9u;
};

// Noise on the left channel, a quiet sawtooth under noise on the right; every
// few hundred samples a run of silence, and now and then a full-scale sample.
std::vector<std::vector<float>> makeInput (int numSamples)
{
    NoiseSource noise;
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) numSamples));

    for (int i = 0; i < numSamples; ++i)
    {
        const bool silent = (i / 300) % 7 == 3;
        const float saw = (float) (i % 200) / 200.0f - 0.5f;
        channels[0][(size_t) i] = silent ? 0.0f : noise.next();
        channels[1][(size_t) i] = silent ? 0.0f : 0.25f * saw + 0.125f * noise.next();

        if (i % 997 == 0)
            channels[0][(size_t) i] = 1.0f;
    }

    return channels;
}

struct Automation
{
    int atBlock;
    ParamID id;
    double normalised;
};

struct Session
{
    double sampleRate;
    int32 blockSize;
    int numBlocks;
    std::vector<Automation> automation;
};

void writeValueTexts (Report& report, const Vst3Instance& instance)
{
    for (const auto id : processorParams)
    {
        for (const double normalised : { 0.0, 0.001, 0.1, 0.25, 1.0 / 3.0, 0.5, 0.7071, 0.999, 1.0 })
        {
            String128 text {};
            instance.controller().getParamStringByValue (id, normalised, text);
            report.line ("text " + std::to_string (id) + " " + doubleBits (normalised) + " \"" + toUtf8 (text) + "\"");

            ParamValue back = -1.0;
            instance.controller().getParamValueByString (id, text, back);
            report.line ("value-of-text " + std::to_string (id) + " " + doubleBits (back));
        }
    }
}

void runSession (Report& report, const Session& session)
{
    report.line ("session " + std::to_string ((int) session.sampleRate) + " Hz, blocks of " + std::to_string (session.blockSize));

    Vst3Instance instance (builtModule());
    auto& component = instance.component();
    auto& processor = instance.processor();

    report.state ("initial", instance.saveState());

    ProcessSetup setup { kRealtime, kSample32, session.blockSize, session.sampleRate };
    processor.setupProcessing (setup);
    component.activateBus (kAudio, kInput, 0, true);
    component.activateBus (kAudio, kOutput, 0, true);
    component.setActive (true);
    processor.setProcessing (true);

    const auto input = makeInput (session.blockSize * session.numBlocks);
    std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) session.blockSize));
    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) session.blockSize));

    for (int block = 0; block < session.numBlocks; ++block)
    {
        HostParameterChanges changes;

        for (const auto& step : session.automation)
            if (step.atBlock == block)
                changes.add (step.id, step.normalised);

        for (size_t ch = 0; ch < 2; ++ch)
            std::memcpy (in[ch].data(), input[ch].data() + (size_t) block * (size_t) session.blockSize,
                         sizeof (float) * (size_t) session.blockSize);

        float* inPointers[] = { in[0].data(), in[1].data() };
        float* outPointers[] = { out[0].data(), out[1].data() };
        AudioBusBuffers inBus;
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inPointers;
        AudioBusBuffers outBus;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outPointers;

        ProcessData data;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = session.blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;

        report.line ("block " + std::to_string (block) + " process " + std::to_string (processor.process (data)));

        for (int i = 0; i < session.blockSize; ++i)
            report.line (floatBits (out[0][(size_t) i]) + " " + floatBits (out[1][(size_t) i]));
    }

    processor.setProcessing (false);
    component.setActive (false);

    const auto saved = instance.saveState();
    report.state ("after automation", saved);
    writeValueTexts (report, instance);

    // The saved state restored into a fresh instance must read back the same.
    Vst3Instance restored (builtModule());
    report.line ("restore answer " + std::to_string (restored.loadState (saved)));
    report.state ("restored", restored.saveState());
}

// Rate changes sweep the LFO across its range (the sine table and the skewed
// mapping), volume changes hit both ends of the dB range, the shape flips to
// the square LFO and back, and a bypassed stretch sits in the middle.
// clang-format off
const Session sessions[] = {
    { 44100.0, 256, 24,
      { { 0, depthId, 1.0 }, { 0, dryWetId, 0.5 }, { 0, rateId, 0.3 },
        { 3, rateId, 0.9 }, { 5, volumeId, 0.0 }, { 7, volumeId, 1.0 },
        { 9, shapeId, 1.0 }, { 11, rateId, 0.05 }, { 12, dryWetId, 1.0 },
        { 14, bypassId, 1.0 }, { 16, bypassId, 0.0 }, { 17, shapeId, 0.0 },
        { 18, depthId, 0.37 }, { 20, rateId, 1.0 }, { 22, volumeId, 0.6180339887 } } },
    { 96000.0, 1000, 6,
      { { 0, rateId, 0.62 }, { 0, depthId, 0.81 }, { 1, dryWetId, 0.23 },
        { 2, volumeId, 0.41 }, { 3, shapeId, 1.0 }, { 4, rateId, 0.12 } } },
};
// clang-format on
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    Report report (argv[1]);

    if (! report.isOpen())
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 2;
    }

    try
    {
        for (const auto& session : sessions)
            runSession (report, session);
    }
    catch (const std::exception& failure)
    {
        std::fprintf (stderr, "%s\n", failure.what());
        return 1;
    }

    return 0;
}
