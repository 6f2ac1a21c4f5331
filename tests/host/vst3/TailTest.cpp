#include "hosting/BuiltModule.h"
#include "hosting/HostParameterChanges.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ParameterIds.h"
#include "hosting/Vst3ProcessLoop.h"

#include "tests/support/ReferenceVibrato.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

// A host that stops processing on silence, as several do: it plays a signal,
// goes on with silence for as many samples as getTailSamples asks for, stops
// calling process() and, later, starts again. Everything delayed must have
// come out by then, and nothing from before the pause may follow it.
namespace
{
using vst3ids::depthId;
using vst3ids::rateId;
constexpr int32 blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr int rampSamples = 4800; // rate and depth move over 0.1 s, 4800 samples

struct HostTailCase
{
    const char* name;
    double depthPercent, rateHz;
};

// The rate parameter's normalised value: the plain value is x^5 across the
// range.
double rateNormalised (double hz)
{
    return std::pow ((hz - 0.1) / (10000.0 - 0.1), 0.2);
}

// Where a sine LFO that started at phase 0 when the settings arrived peaks
// (a quarter cycle) at or after frame `from`: its phase follows the rate's
// 0.1 s ramp from the default 0.1 Hz, then stays. Worked out with the
// reference arithmetic, in single precision as the plug-in adds it: over
// hundreds of thousands of steps the roundings move the peak by hundreds of
// frames.
int64_t lfoPeakFrom (int64_t from, double rateNormalised)
{
    reference::LinearRamp rate (0.1f);
    rate.reset (sampleRate, 0.1);
    rate.setTarget (reference::rateFromNormalised ((float) rateNormalised));

    float phase = 0.0f;
    for (int64_t frame = 0;; ++frame)
    {
        const float before = phase;
        phase += 1.0f / ((float) sampleRate / rate.next());
        if (phase > 1.0f)
            phase -= 1.0f;
        if (frame >= from && before < 0.25f && phase >= 0.25f)
            return 0.25f - before < phase - 0.25f ? frame - 1 : frame;
    }
}

// Both output channels of a run, one after the other: each channel has its
// own ring, and a fault may reach only one of them.
struct Channels
{
    std::array<std::vector<float>, 2> samples;

    void append (Vst3ProcessLoop& loop, int32 n)
    {
        for (int ch = 0; ch < 2; ++ch)
            samples[(size_t) ch].insert (samples[(size_t) ch].end(), loop.output (ch), loop.output (ch) + n);
    }

    // The last sample of a channel that is not zero, -1 for none.
    int64_t lastHeard (size_t ch) const
    {
        const auto& channel = samples[ch];
        const auto heard = std::find_if (channel.rbegin(), channel.rend(), [] (float v) { return v != 0.0f; });
        return (int64_t) (channel.rend() - heard) - 1;
    }

    // Where the first sample that is not zero is, as "channel c, sample i",
    // or an empty string when both are silent.
    std::string firstHeard() const
    {
        for (size_t ch = 0; ch < samples.size(); ++ch)
        {
            const auto& channel = samples[ch];
            const auto heard = std::find_if (channel.begin(), channel.end(), [] (float v) { return v != 0.0f; });
            if (heard != channel.end())
                return "channel " + std::to_string (ch) + ", sample " + std::to_string (heard - channel.begin()) + ": "
                       + std::to_string (*heard);
        }
        return {};
    }
};

class HostTail : public ::testing::TestWithParam<HostTailCase>
{
protected:
    Vst3Instance instance { builtModule() };
    Vst3ProcessLoop loop { instance, kRealtime, blockSize, sampleRate };
    int64_t frame = 0;
    uint32_t noiseState = 1;

    // Runs count frames of noise (or silence) through the component in host
    // blocks and returns both channels' output.
    Channels play (int64_t count, bool noise, IParameterChanges* changes = nullptr)
    {
        Channels output;
        HostParameterChanges none;
        while (count > 0)
        {
            const auto n = (int32) std::min<int64_t> (blockSize, count);
            for (int ch = 0; ch < 2; ++ch)
                for (int32 i = 0; i < n; ++i)
                {
                    noiseState = noiseState * 1664525u + 1013904223u;
                    loop.input (ch)[i] = noise ? 0.5f * ((float) (noiseState >> 8) / 8388608.0f - 1.0f) : 0.0f;
                }
            EXPECT_EQ (loop.process (changes != nullptr ? changes : &none, n), kResultTrue);
            changes = nullptr;
            output.append (loop, n);
            count -= n;
            frame += n;
        }
        return output;
    }
};

TEST_P (HostTail, DelayedSignalEndsWithinTheTailAndNothingFollowsAPause)
{
    const auto c = GetParam();
    ASSERT_TRUE (loop.isReady());

    HostParameterChanges settings;
    settings.add (depthId, c.depthPercent / 100.0);
    settings.add (rateId, rateNormalised (c.rateHz));

    // Past both ramps, then the tail the host would read.
    play (2 * rampSamples, true, &settings);
    const auto tail = (int64_t) instance.processor().getTailSamples();

    std::cout << "[ tail     ] " << c.name << ": getTailSamples " << tail << " at " << sampleRate << " Hz ("
              << (double) tail / sampleRate << " s)\n";
    RecordProperty ("tailSamples", std::to_string (tail));

    // End the signal so that the LFO peaks, and the delay is longest, just as
    // its last sample would be read.
    if (tail > 0)
    {
        const auto peak = lfoPeakFrom (frame + tail, rateNormalised (c.rateHz));
        play (peak - (tail - 1) - frame, true);

        // Exactly the tail of silence, then the host stops calling process().
        const auto afterSignal = play (tail, false);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto last = afterSignal.lastHeard (ch);
            std::cout << "[ tail     ] " << c.name << ": channel " << ch << "'s last delayed sample out " << last + 1
                      << " samples into the " << tail << " of silence\n";
            RecordProperty ("lastDelayedSample" + std::to_string (ch), std::to_string (last + 1));

            // The end of the signal came out, and at the tail's last sample or
            // just before: the sweep needs the whole tail.
            EXPECT_GE (last, tail - 3) << "channel " << ch << ": the signal's end came out " << tail - 1 - last
                                       << " samples before the tail's end";
        }
    }
    else
    {
        play (4 * blockSize, true);
    }

    // Resumed with silence (a new region starting, say): the rings hold
    // nothing from before the pause where a read can reach. The vibrato has
    // no feedback, so silence in every sample it reads gives exact zeros,
    // not a denormal floor.
    const auto heard = play (tail + 4 * blockSize, false).firstHeard();
    EXPECT_TRUE (heard.empty()) << "audio from before the pause at resumed " << heard;
}

INSTANTIATE_TEST_SUITE_P (Settings, HostTail,
                          ::testing::Values (HostTailCase { "depth 0 %", 0.0, 5.0 },
                                             HostTailCase { "5 Hz, 2 %", 2.0, 5.0 },
                                             HostTailCase { "0.1 Hz, 100 %", 100.0, 0.1 }),
                          [] (const auto& info) { return std::string ("Case") + std::to_string (info.index); });

// The numbers a host reads for the slowest, deepest sweep, by hand: 5 s at
// 48 kHz is 240,000 samples, and one more for the older of the two samples
// a read interpolates between. No depth, no tail.
TEST (Tail, HostReadsFiveSecondsAndOneSampleAtTheDeepestSlowestSweep)
{
    for (const auto& [depth, expected] : { std::pair { 0.0, 0u }, std::pair { 1.0, 240001u } })
    {
        Vst3Instance instance (builtModule());
        Vst3ProcessLoop loop (instance, kRealtime, blockSize, sampleRate);
        ASSERT_TRUE (loop.isReady());
        HostParameterChanges settings;
        settings.add (depthId, depth);
        settings.add (rateId, 0.0);
        EXPECT_EQ (loop.process (&settings), kResultTrue);
        EXPECT_EQ (instance.processor().getTailSamples(), expected);
    }
}
} // namespace

namespace
{
// A host that announces a stop (setProcessing (false), as the VST3 calls
// go) without waiting for the tail, a transport stop say, and starts again,
// here with settings that reach much further back: nothing that was playing
// before the stop may come out after it.
TEST (Tail, NothingFromBeforeAnAnnouncedStopComesOutAfterIt)
{
    Vst3Instance instance (builtModule());
    Vst3ProcessLoop loop (instance, kRealtime, blockSize, sampleRate);
    ASSERT_TRUE (loop.isReady());

    const auto run = [&] (int blocks, bool noise, IParameterChanges* changes) {
        Channels output;
        uint32_t state = 7;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int32 i = 0; i < blockSize; ++i)
                {
                    state = state * 1664525u + 1013904223u;
                    loop.input (ch)[i] = noise ? 0.5f * ((float) (state >> 8) / 8388608.0f - 1.0f) : 0.0f;
                }
            EXPECT_EQ (loop.process (b == 0 ? changes : nullptr), kResultTrue);
            output.append (loop, blockSize);
        }
        return output;
    };

    HostParameterChanges shallow, deep;
    shallow.add (depthId, 0.02);
    shallow.add (rateId, rateNormalised (5.0));
    deep.add (depthId, 1.0);
    deep.add (rateId, 0.0);

    // 2 s of noise, ramps long done: the delayed noise is still in flight at
    // the stop, in both channels.
    const auto before = run (200, true, &shallow);
    for (const auto& channel : before.samples)
        ASSERT_NE (std::count (channel.end() - blockSize, channel.end(), 0.0f), blockSize);
    instance.processor().setProcessing (false);
    instance.processor().setProcessing (true);

    // 2 s of silence while the sweep grows towards 5 s.
    const auto heard = run (200, false, &deep).firstHeard();
    EXPECT_TRUE (heard.empty()) << "audio from before the pause at resumed " << heard;
}
} // namespace
