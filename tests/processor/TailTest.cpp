#include "ProcessorFixture.h"
#include "dsp/FrameKernels.h"
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"

#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// The longest delay the vibrato reads, in samples, written out as the
// reference arithmetic has it: the sweep at the LFO's peak of 1, times the
// sample rate, in single precision and left to right.
float longestDelay (float depthPercent, float rateHz, float fs)
{
    return depthPercent * 0.01f * (0.1f / rateHz) * 5000.0f * 0.001f * 1.0f * fs;
}

// The tail for a sweep: the longest delay rounded down, plus the older of the
// two samples a read interpolates between; none without a sweep.
int tailFor (float depthPercent, float rateHz, float fs)
{
    const float delay = longestDelay (depthPercent, rateHz, fs);
    return delay > 0.0f ? (int) std::floor (delay) + 1 : 0;
}

class Tail : public ProcessorFixture
{
protected:
    void prepare (double rate)
    {
        processor.setPlayConfigDetails (2, 2, rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    void processSilence (int samples)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int done = 0; done < samples; done += buffer.getNumSamples())
        {
            buffer.setSize (2, std::min (512, samples - done), false, false, true);
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }
};

struct TailCase
{
    float depthPercent, rateHz;
};

TEST_F (Tail, IsTheLongestDelayRoundedUpPastTheOlderInterpolatedSample)
{
    prepare (sampleRate);

    for (const auto& c : { TailCase { 0.0f, 5.0f }, TailCase { 0.0f, 0.1f }, TailCase { 2.0f, 5.0f },
                           TailCase { 100.0f, 0.1f }, TailCase { 37.0f, 1234.5f }, TailCase { 100.0f, 10000.0f } })
    {
        SCOPED_TRACE (::testing::Message() << c.depthPercent << " %, " << c.rateHz << " Hz");
        setPlain (ParameterIds::depth, c.depthPercent);
        setPlain (ParameterIds::rate, c.rateHz);
        processSilence (20000); // past every ramp

        // The processor's rate is the one its parameter range gives back.
        const auto p = processor.readParameters();
        const int expected = tailFor (p.depthPercent, p.rateHz, 48000.0f);

        EXPECT_EQ (processor.getTailSamples(), expected);
        EXPECT_EQ (processor.getTailLengthSeconds(), (double) expected / sampleRate);
        // What a VST3 host gets back from the wrapper.
        EXPECT_EQ (juce::roundToIntAccurate (processor.getTailLengthSeconds() * sampleRate), expected);
    }

    // The values by hand: no sweep, no tail; 2 % at 5 Hz sweeps 2 ms, 96
    // samples; the slowest, deepest sweep reaches 5 s back.
    setPlain (ParameterIds::depth, 0.0f);
    processSilence (20000);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);

    setPlain (ParameterIds::depth, 2.0f);
    setPlain (ParameterIds::rate, 5.0f);
    processSilence (20000);
    EXPECT_GE (processor.getTailSamples(), 96);
    EXPECT_LE (processor.getTailSamples(), 97);

    setPlain (ParameterIds::depth, 100.0f);
    setPlain (ParameterIds::rate, 0.1f);
    processSilence (20000);
    EXPECT_EQ (processor.getTailSamples(), 240001);
    EXPECT_EQ (processor.getTailLengthSeconds(), 240001.0 / 48000.0);
}

TEST_F (Tail, FollowsTheSampleRateAndIsNoneBeforePreparing)
{
    setPlain (ParameterIds::depth, 100.0f);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);

    prepare (8000.0);
    EXPECT_EQ (processor.getTailSamples(), 40001);
    prepare (96000.0);
    EXPECT_EQ (processor.getTailSamples(), 480001);
    // The engine runs at whole hertz; the seconds are over the host's rate,
    // so the host multiplies back to the same whole number.
    prepare (44100.7);
    EXPECT_EQ (processor.getTailSamples(), 220501);
    EXPECT_EQ (juce::roundToIntAccurate (processor.getTailLengthSeconds() * 44100.7), 220501);
}

// While a ramp runs, the reads can still reach as far as either end of it.
TEST_F (Tail, CoversTheWholeRampWhileOneRuns)
{
    prepare (sampleRate);
    const auto tailAt = [] (float depthPercent, float rateHz) { return tailFor (depthPercent, rateHz, 48000.0f); };
    const auto rateNow = [this] { return processor.readParameters().rateHz; };

    setPlain (ParameterIds::depth, 10.0f);
    setPlain (ParameterIds::rate, 1.3f);
    processSilence (20000);
    EXPECT_EQ (processor.getTailSamples(), tailAt (10.0f, rateNow()));

    // Depth up: the target is the far end.
    setPlain (ParameterIds::depth, 100.0f);
    processSilence (64);
    EXPECT_GE (processor.getTailSamples(), tailAt (100.0f, rateNow()));

    // Depth down: 64 samples into a 4800-sample ramp the reads still reach
    // almost as far as before it.
    processSilence (20000);
    setPlain (ParameterIds::depth, 10.0f);
    processSilence (64);
    EXPECT_GE (processor.getTailSamples(), tailAt (98.5f, rateNow()));
    processSilence (20000);
    EXPECT_EQ (processor.getTailSamples(), tailAt (10.0f, rateNow()));

    // Rate up shortens the sweep, but only as the ramp goes.
    setPlain (ParameterIds::depth, 50.0f);
    processSilence (20000);
    setPlain (ParameterIds::rate, 7.0f);
    processSilence (64);
    EXPECT_GE (processor.getTailSamples(), tailAt (50.0f, 1.4f));
    processSilence (20000);
    EXPECT_EQ (processor.getTailSamples(), tailAt (50.0f, rateNow()));
}

// A host's reset (a VST3 stop) silences both rings in place: with a sweep
// that reaches far back, nothing played before it comes out of either
// channel after it, where without it both channels would still sound.
TEST_F (Tail, ResetSilencesBothChannelsRings)
{
    prepare (sampleRate);
    setPlain (ParameterIds::depth, 100.0f);
    setPlain (ParameterIds::rate, 0.1f);
    processSilence (20000); // past the ramps: reads reach up to 5 s back

    // Each channel its own noise, so that either ring alone is heard.
    const auto playNoiseThenSilence = [this] (bool resetBetween) {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 516; ++block) // 5.5 s: every delay reaches noise
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto noise = testsignals::noise (512, (uint32_t) (2 * block + ch + 1));
                buffer.copyFrom (ch, 0, noise.data(), 512);
            }
            processor.processBlock (buffer, midi);
        }

        if (resetBetween)
            processor.reset();

        std::array<int, 2> heard { 0, 0 };
        for (int block = 0; block < 94; ++block) // 1 s
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    heard[(size_t) ch] += buffer.getSample (ch, i) != 0.0f ? 1 : 0;
        }
        return heard;
    };

    const auto withoutReset = playNoiseThenSilence (false);
    EXPECT_GT (withoutReset[0], 0);
    EXPECT_GT (withoutReset[1], 0);

    const auto afterReset = playNoiseThenSilence (true);
    EXPECT_EQ (afterReset[0], 0) << "the left ring still held audio from before the reset";
    EXPECT_EQ (afterReset[1], 0) << "the right ring still held audio from before the reset";
}

// An independent look at the longest delay: end a signal so that the LFO
// peaks one longest delay later, then find the last output sample it
// reaches. It must come out within the tail, and close to its end.
struct PeakCase
{
    float depthPercent, rateHz, shape;
};

class TailAgainstTheAudio : public ::testing::TestWithParam<PeakCase>
{
};

TEST_P (TailAgainstTheAudio, LastDelayedSampleComesOutOnTheTailsLastSample)
{
    const auto c = GetParam();
    constexpr float fs = 48000.0f;
    VibratoEngine engine (0.1f);
    engine.prepare (sampleRate);

    VibratoParameters p;
    p.shape = c.shape;
    p.rateHz = c.rateHz;
    p.depthPercent = c.depthPercent;

    std::vector<float> left (512), right (512);
    const auto run = [&] (const float* input, int samples, std::vector<float>* output) {
        for (int done = 0; done < samples; done += 512)
        {
            const int n = std::min (512, samples - done);
            for (int i = 0; i < n; ++i)
                left[(size_t) i] = right[(size_t) i] = input != nullptr ? input[done + i] : 0.0f;
            engine.process (left.data(), right.data(), n, p);
            if (output != nullptr)
                output->insert (output->end(), left.begin(), left.begin() + n);
        }
    };

    run (nullptr, 20000, nullptr); // past the ramps
    const int tail = engine.getTailSamples();
    ASSERT_GT (tail, 0);

    // Frame k from here has the phase after k + 1 steps. Both shapes peak at
    // a quarter cycle; find one at least a tail ahead.
    float phase = engine.getLfoPhase();
    const float increment = frames::phaseIncrement (c.rateHz, fs);
    int peak = -1;
    for (int k = 0; peak < 0; ++k)
    {
        const float before = phase;
        frames::advancePhaseBy (phase, increment);
        if (k >= tail && before < 0.25f && phase >= 0.25f)
            peak = 0.25f - before < phase - 0.25f ? k - 1 : k;
    }

    // The signal's last sample is read, at the peak's delay, tail - 1 frames
    // later.
    const int signalLength = peak - (tail - 1);
    const auto signal = testsignals::noise ((size_t) signalLength, 11u);
    run (signal.data(), signalLength, nullptr);

    std::vector<float> after;
    run (nullptr, tail + 48000, &after);

    int last = -1;
    for (int i = 0; i < (int) after.size(); ++i)
        if (after[(size_t) i] != 0.0f)
            last = i;

    // after[i] is the output i + 1 samples into the silence.
    const int lastInSilence = last + 1;
    RecordProperty ("tail", tail);
    RecordProperty ("lastDelayedSample", lastInSilence);
    EXPECT_LE (lastInSilence, tail) << "delayed audio outlasts the tail";
    EXPECT_GE (lastInSilence, tail - 2) << "the tail is longer than any delay the engine reads";
}

INSTANTIATE_TEST_SUITE_P (Settings, TailAgainstTheAudio,
                          ::testing::Values (PeakCase { 2.0f, 5.0f, 0.0f }, PeakCase { 2.0f, 5.0f, 1.0f },
                                             PeakCase { 100.0f, 0.1f, 0.0f }, PeakCase { 30.0f, 50.0f, 0.0f },
                                             PeakCase { 70.0f, 3.3f, 1.0f }));
} // namespace
