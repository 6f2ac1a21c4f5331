#include "dsp/VibratoEngine.h"

#include "EngineTestSupport.h"

#include "support/ReferenceVibrato.h"
#include "support/TestSignals.h"
#include "support/WideFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace
{
// Every parameter moves, including jumps that restart ramps mid-ramp.
reference::Parameters automation (size_t block, size_t blocksPerChange)
{
    static const float rates[] = { 0.1f, 5.0f, 312.6f, 10000.0f, 2.5f, 0.37f };
    static const float depths[] = { 0.0f, 50.0f, 100.0f, 12.5f };
    static const float mixes[] = { 100.0f, 0.0f, 37.0f };
    static const float volumes[] = { 0.0f, -12.0f, 12.0f, -3.5f, 6.0f };

    const size_t step = block / blocksPerChange;
    reference::Parameters p;
    p.rate = rates[step % 6];
    p.depth = depths[step % 4];
    p.dryWet = mixes[step % 3];
    p.volume = volumes[step % 5];
    p.shape = (step / 3) % 2 == 0 ? 0.0f : 1.0f;
    return p;
}

struct ReferenceCase
{
    const char* name;
    double sampleRate;
    int maxBlock;
    double seconds;
    size_t blocksPerChange;
};

// Messages and test lists show the case by name, not as raw bytes.
void PrintTo (const ReferenceCase& c, std::ostream* os) { *os << c.name; }

template <typename Info>
std::string caseAndWidth (const Info& info)
{
    return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) ? "_wide" : "_narrow");
}

class EngineMatchesReference : public ::testing::TestWithParam<std::tuple<ReferenceCase, bool>>
{
};

TEST_P (EngineMatchesReference, SampleForSampleUnderAutomation)
{
    const auto& c = std::get<0> (GetParam());
    const bool wide = std::get<1> (GetParam());
    // With the eight-frame kernels, where this CPU has them, and without.
    if (wide && lacksWideFrames (VibratoEngine::cpuHasWideFrames()))
        GTEST_SKIP() << "this CPU has no AVX2";
    const auto total = (size_t) (c.seconds * c.sampleRate);
    const auto blocks = testsignals::varyingBlockSizes (total, c.maxBlock, (uint32_t) c.maxBlock);

    auto viaEngine = Stereo::noise (total, 42);
    auto viaReference = viaEngine;

    SideBySide pair (c.sampleRate, 1000000, wide);
    ASSERT_EQ (pair.engine->usesWideFrames(), wide);
    pair.run (viaEngine, viaReference, blocks, [&] (size_t b) { return automation (b, c.blocksPerChange); });
    EXPECT_EQ (pair.firstPhaseDifference, -1) << "the LFO phases parted after this block";

    expectBitExact (viaEngine, viaReference);
    EXPECT_EQ (pair.engine->getLfoPhase(), pair.ref->getPhase());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    RatesAndBlocks, EngineMatchesReference,
    ::testing::Combine (::testing::Values (
        ReferenceCase { "at44100_blocksTo4096", 44100.0, 4096, 4.0, 7 },
        ReferenceCase { "at48000_blocksTo512", 48000.0, 512, 4.0, 40 },
        ReferenceCase { "at96000_blocksTo4096", 96000.0, 4096, 3.0, 11 },
        ReferenceCase { "at44100_5_fractional", 44100.5, 1024, 3.0, 23 },
        ReferenceCase { "at48000_singleSamples", 48000.0, 1, 0.5, 2000 },
        ReferenceCase { "at192000_blocksTo30000", 192000.0, 30000, 6.0, 1 }),
                        ::testing::Bool()),
    [] (const auto& info) { return caseAndWidth (info); });
// clang-format on

TEST (VibratoEngine, FirstBlockFadesInOverHalfTheGainRampWithChannelOneAStepAhead)
{
    VibratoEngine engine (0.1f);
    engine.prepare (44100.0);

    auto signal = Stereo::constant (512, 1.0f);
    engine.process (signal.left.data(), signal.right.data(), 512, {});

    // 441 gain steps, two per frame: full level from frame 220 on.
    for (int i = 0; i < 220; ++i)
    {
        EXPECT_NEAR (signal.left[(size_t) i], (float) (2 * i + 1) / 441.0f, 1.0e-5f) << i;
        EXPECT_NEAR (signal.right[(size_t) i], (float) (2 * i + 2) / 441.0f, 1.0e-5f) << i;
        EXPECT_LT (signal.left[(size_t) i], signal.right[(size_t) i]) << i;
    }
    EXPECT_LT (signal.left[219], 1.0f);
    for (size_t i = 220; i < 512; ++i)
        ASSERT_EQ (signal.left[i], 1.0f) << i;
}

TEST (VibratoEngine, DefaultsPassAudioThroughUntouchedOnceRampsEnd)
{
    VibratoEngine engine (0.1f);
    engine.prepare (48000.0);

    auto warmUp = Stereo::noise (48000, 1);
    engine.process (warmUp.left.data(), warmUp.right.data(), 48000, {});

    const auto input = Stereo::noise (4096, 2);
    auto output = input;
    engine.process (output.left.data(), output.right.data(), 4096, {});
    expectBitExact (output, input);
}

TEST (VibratoEngine, FullyDryIsTheInputTimesTheGainWhateverTheRingsHold)
{
    VibratoEngine engine (0.1f);
    engine.prepare (48000.0);

    VibratoParameters p;
    p.depthPercent = 100.0f;
    p.rateHz = 3.0f;
    p.dryWetPercent = 0.0f;
    p.volumeDb = -6.0f;

    auto warmUp = Stereo::noise (48000, 3);
    engine.process (warmUp.left.data(), warmUp.right.data(), 48000, p);

    const auto input = Stereo::noise (2048, 4);
    auto output = input;
    engine.process (output.left.data(), output.right.data(), 2048, p);

    const float gain = reference::powSingle (10.0f, -6.0f / 20.0f);
    for (size_t i = 0; i < input.left.size(); ++i)
    {
        ASSERT_EQ (output.left[i], input.left[i] * gain) << i;
        ASSERT_EQ (output.right[i], input.right[i] * gain) << i;
    }
}

TEST (VibratoEngine, OneLfoPeriodLastsSampleRateOverRateSamples)
{
    VibratoEngine engine (0.1f);
    engine.prepare (48000.0);

    VibratoParameters p;
    p.rateHz = 5.0f;
    auto signal = Stereo::constant (48000, 0.0f);
    engine.process (signal.left.data(), signal.right.data(), 48000, p); // rate ramp done

    const float start = engine.getLfoPhase();
    engine.process (signal.left.data(), signal.right.data(), 4800, p);
    EXPECT_NEAR (std::fmod (engine.getLfoPhase() - start + 1.0f, 1.0f), 0.5f, 1.0e-3f);
    engine.process (signal.left.data(), signal.right.data(), 4800, p);
    const float drift = std::fabs (engine.getLfoPhase() - start);
    EXPECT_LT (std::min (drift, 1.0f - drift), 1.0e-3f);
}

TEST (VibratoEngine, SlowestRateAtFullDepthDelaysByFiveSecondsAtTheLfoPeak)
{
    // 0.1 Hz needs no ramp from the initial rate, so the sine peaks (phase
    // 1.25) at exactly 12.5 s, where the delay is 5 s: 240000 samples.
    constexpr double fs = 48000.0;
    constexpr size_t peakAt = 600000, impulseAt = peakAt - 240000;

    VibratoEngine engine (0.1f);
    engine.prepare (fs);

    VibratoParameters p;
    p.depthPercent = 100.0f;

    auto signal = Stereo::constant (peakAt + 20000, 0.0f);
    signal.left[impulseAt] = 1.0f;
    signal.right[impulseAt] = -1.0f;
    engine.process (signal.left.data(), signal.right.data(), (int) signal.left.size(), p);

    const auto peak = std::max_element (signal.left.begin() + (long) peakAt - 10000, signal.left.end());
    // Float phase accumulation over 600000 samples moves the peak by a few samples.
    EXPECT_NEAR ((double) (peak - signal.left.begin()), (double) peakAt, 24.0);
    EXPECT_GT (*peak, 0.4f);
    EXPECT_LT (*std::min_element (signal.right.begin() + (long) peakAt - 10000, signal.right.end()), -0.4f);
}

TEST (VibratoEngine, TopRateAtFullDepthSwingsTheDelayBetweenZeroAndTwoPointFourSamples)
{
    // A ramp input x[n] = n turns every output sample into n minus its delay.
    constexpr size_t length = 20000;
    VibratoEngine engine (0.1f);
    engine.prepare (48000.0);

    VibratoParameters p;
    p.rateHz = 10000.0f;
    p.depthPercent = 100.0f;

    Stereo signal { std::vector<float> (length), std::vector<float> (length) };
    for (size_t i = 0; i < length; ++i)
        signal.left[i] = signal.right[i] = (float) i;
    engine.process (signal.left.data(), signal.right.data(), (int) length, p);

    float smallest = 1.0e9f, largest = -1.0e9f;
    for (size_t i = 10000; i < length; ++i) // past the 0.1 s rate and depth ramps
    {
        const float delay = (float) i - signal.left[i];
        smallest = std::min (smallest, delay);
        largest = std::max (largest, delay);
    }
    EXPECT_GE (smallest, -0.01f);
    EXPECT_LT (smallest, 0.05f);
    EXPECT_LE (largest, 2.41f);
    EXPECT_GT (largest, 2.3f);
}

TEST (VibratoEngine, EmptyBlockOnlySetsTargets)
{
    reference::Parameters p;
    p.rate = 7.0f;
    p.depth = 80.0f;
    p.volume = -4.0f;

    SideBySide pair (48000.0);
    auto viaEngine = Stereo::noise (3000, 5);
    auto viaReference = viaEngine;

    const float phaseBefore = pair.engine->getLfoPhase();
    pair.engine->process (viaEngine.left.data(), viaEngine.right.data(), 0, toEngine (p));
    EXPECT_EQ (pair.engine->getLfoPhase(), phaseBefore);

    // The reference never sees the empty block: same output means nothing moved.
    pair.run (viaEngine, viaReference, { 1000, 2000 }, [&] (size_t) { return p; });
    expectBitExact (viaEngine, viaReference);
}

TEST (VibratoEngine, PrepareAgainSilencesTheRingsKeepsThePhaseAndSnapsRamps)
{
    reference::Parameters p;
    p.rate = 0.5f;
    p.depth = 100.0f;

    SideBySide pair (48000.0);
    auto first = Stereo::noise (48000, 6), firstRef = first;
    pair.run (first, firstRef, { 24000, 24000 }, [&] (size_t) { return p; });

    const float phase = pair.engine->getLfoPhase();
    pair.engine->prepare (44100.0);
    pair.ref->prepare (44100.0);
    EXPECT_EQ (pair.engine->getLfoPhase(), phase);

    // Silence in after the restart: at 0.5 Hz and full depth every read
    // reaches back before it, and finds silence there.
    auto after = Stereo::constant (8192, 0.0f), afterRef = after;
    pair.run (after, afterRef, { 8192 }, [&] (size_t) { return p; });

    expectBitExact (after, afterRef);
    EXPECT_TRUE (std::all_of (after.left.begin(), after.left.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (std::all_of (after.right.begin(), after.right.end(), [] (float v) { return v == 0.0f; }));
}

// A reset or a re-activation clears nothing; reads that reach back past it
// must still find what cleared rings hold, bit for bit, until the rings are
// rewritten, and once they are, what the audio since holds. Settings that
// reach the whole ring, a short sweep, ramps right after the reset
// (depth towards 0, which can read ahead of the newest sample; the rate
// falling, which lengthens the sweep), and resets in quick succession.
struct ResetCase
{
    const char* name;
    reference::Parameters before, after;
    std::vector<double> resetsAt; // seconds into the run
    bool byPrepare;               // a re-activation at the same rate instead of a reset
};

void PrintTo (const ResetCase& c, std::ostream* os) { *os << c.name; }

reference::Parameters vibrato (float rate, float depth, float shape = 0.0f)
{
    reference::Parameters p;
    p.rate = rate;
    p.depth = depth;
    p.shape = shape;
    return p;
}

class ResetReadsAsClearedRings : public ::testing::TestWithParam<std::tuple<ResetCase, bool>>
{
};

TEST_P (ResetReadsAsClearedRings, BitForBitAgainstTheReference)
{
    const auto& c = std::get<0> (GetParam());
    const bool wide = std::get<1> (GetParam());
    if (wide && lacksWideFrames (VibratoEngine::cpuHasWideFrames()))
        GTEST_SKIP() << "this CPU has no AVX2";

    constexpr double rate = 48000.0;
    const double lastReset = c.resetsAt.back();
    const auto total = (size_t) ((lastReset + 5.5) * rate);
    auto viaEngine = Stereo::noise (total, 77), viaReference = viaEngine;

    SideBySide pair (rate, 1000000, wide);
    size_t pos = 0, resets = 0;
    for (const int n : testsignals::varyingBlockSizes (total, 256, 9))
    {
        // At the first block boundary from each reset's time on.
        for (; resets < c.resetsAt.size() && (double) pos >= c.resetsAt[resets] * rate; ++resets)
        {
            if (c.byPrepare)
            {
                pair.engine->prepare (rate);
                pair.ref->prepare (rate);
            }
            else
            {
                pair.engine->clear();
                pair.ref->clear();
            }
        }

        const auto& p = resets == 0 ? c.before : c.after;
        pair.engine->process (viaEngine.left.data() + pos, viaEngine.right.data() + pos, n, toEngine (p));
        pair.ref->process (viaReference.left.data() + pos, viaReference.right.data() + pos, n, p);
        pos += (size_t) n;
    }
    EXPECT_EQ (resets, c.resetsAt.size());
    EXPECT_FALSE (pair.ref->leftTheRing());

    expectBitExact (viaEngine, viaReference);
    EXPECT_EQ (pair.engine->getLfoPhase(), pair.ref->getPhase());
}

INSTANTIATE_TEST_SUITE_P (
    Resets, ResetReadsAsClearedRings,
    ::testing::Combine (
        ::testing::Values (ResetCase { "wholeRingSweep", vibrato (0.1f, 100.0f), vibrato (0.1f, 100.0f), { 3.0 }, false },
                           ResetCase { "shortSweep", vibrato (5.0f, 50.0f, 1.0f), vibrato (5.0f, 50.0f, 1.0f), { 0.7 }, false },
                           ResetCase { "depthRampsToZero", vibrato (0.2f, 100.0f), vibrato (0.2f, 0.0f), { 2.0 }, false },
                           ResetCase { "rateFalls", vibrato (8.0f, 100.0f), vibrato (0.1f, 100.0f), { 1.0 }, false },
                           ResetCase { "resetsInQuickSuccession", vibrato (0.3f, 80.0f), vibrato (0.3f, 80.0f, 1.0f), { 2.0, 2.01, 2.3, 6.0 }, false },
                           ResetCase { "reactivatedAtTheSameRate", vibrato (0.1f, 100.0f), vibrato (2.0f, 70.0f), { 5.5 }, true }),
        ::testing::Bool()),
    [] (const auto& info) { return caseAndWidth (info); });

TEST (VibratoEngine, PreparingAgainKeepsRingsThatAreLongEnough)
{
    // The same rate or a lower one reuses the rings' memory; only a higher
    // rate than they have served allocates.
    VibratoEngine engine (0.1f);
    engine.prepare (96000.0);
    const int capacity = engine.getRingCapacity();
    for (const double rate : { 96000.0, 48000.0, 44100.0, 96000.0 })
    {
        engine.prepare (rate);
        EXPECT_EQ (engine.getRingCapacity(), capacity) << rate;
        EXPECT_EQ (engine.getRingLength(), VibratoEngine::ringLengthFor (rate)) << rate;
    }
    engine.prepare (192000.0);
    EXPECT_EQ (engine.getRingCapacity(), VibratoEngine::ringLengthFor (192000.0));
}

TEST (VibratoEngine, RingsFollowTheRateThroughChangesOnOneInstance)
{
    // Up to 192 kHz and down to 48 kHz on one engine: the rings grow and
    // shrink with the rate, always holding the longest delay plus a pass, and
    // the audio stays the reference's at every step.
    reference::Parameters p;
    p.rate = 0.1f;
    p.depth = 100.0f;

    SideBySide pair (44100.0, 1100000);
    for (const double rate : { 44100.0, 192000.0, 48000.0 })
    {
        pair.engine->prepare (rate);
        pair.ref->prepare (rate);

        const int length = pair.engine->getRingLength();
        EXPECT_EQ (length, VibratoEngine::ringLengthFor (rate)) << rate;
        EXPECT_GE ((double) length, 5.0 * 1.01 * rate + VibratoEngine::minimumChunk) << rate;
        EXPECT_LT ((double) length, 5.0 * 1.01 * rate + VibratoEngine::minimumChunk + 8.0) << rate;

        // 3 s in blocks of up to 4096, past the LFO's first peak at 2.5 s.
        const auto total = (size_t) (3.0 * rate);
        auto viaEngine = Stereo::noise (total, (uint32_t) rate), viaReference = viaEngine;
        pair.run (viaEngine, viaReference, testsignals::varyingBlockSizes (total, 4096, 11), [&] (size_t) { return p; });
        expectBitExact (viaEngine, viaReference);
    }
}

TEST (VibratoEngine, BeforePreparingPassesAudioThroughAndStartsFreshOncePrepared)
{
    reference::Parameters p;
    p.rate = 3.0f;
    p.depth = 100.0f;
    p.volume = -6.0f;

    // No rings yet: the blocks come back untouched, and nothing moves.
    auto engine = std::make_unique<VibratoEngine> (0.1f);
    EXPECT_FALSE (engine->isPrepared());
    EXPECT_EQ (engine->getRingLength(), 0);
    const auto input = Stereo::noise (70000, 12);
    auto output = input;
    engine->process (output.left.data(), output.right.data(), 70000, toEngine (p));
    expectBitExact (output, input);
    EXPECT_EQ (engine->getLfoPhase(), 0.0f);

    // Prepared, it gives what a new engine gives, fade-in included.
    SideBySide pair (48000.0);
    pair.engine = std::move (engine);
    pair.engine->prepare (48000.0);
    auto viaEngine = Stereo::noise (9000, 13), viaReference = viaEngine;
    pair.run (viaEngine, viaReference, { 512, 8488 }, [&] (size_t) { return p; });
    expectBitExact (viaEngine, viaReference);
}

TEST (VibratoEngine, InstancesShareNothing)
{
    reference::Parameters p;
    p.rate = 2.0f;
    p.depth = 100.0f;

    SideBySide loud (48000.0);
    VibratoEngine quiet (0.1f);
    quiet.prepare (48000.0);

    auto viaEngine = Stereo::noise (8192, 7), viaReference = viaEngine;
    auto silence = Stereo::constant (8192, 0.0f);

    for (size_t offset = 0; offset < 8192; offset += 1024)
    {
        loud.engine->process (viaEngine.left.data() + offset, viaEngine.right.data() + offset, 1024, toEngine (p));
        loud.ref->process (viaReference.left.data() + offset, viaReference.right.data() + offset, 1024, p);
        quiet.process (silence.left.data() + offset, silence.right.data() + offset, 1024, toEngine (p));
    }

    expectBitExact (viaEngine, viaReference);
    EXPECT_TRUE (std::all_of (silence.left.begin(), silence.left.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (std::all_of (silence.right.begin(), silence.right.end(), [] (float v) { return v == 0.0f; }));
}

// The rings hold five seconds and a pass at the prepared rate, never a block
// of a million samples: the engine must still read only what it wrote,
// giving what a long enough ring would give, at the lowest and highest rates.
struct LongDelayCase
{
    const char* name;
    double sampleRate;
};

void PrintTo (const LongDelayCase& c, std::ostream* os) { *os << c.name; }

class EngineKeepsReadsInsideTheRing : public ::testing::TestWithParam<std::tuple<LongDelayCase, bool>>
{
};

TEST_P (EngineKeepsReadsInsideTheRing, MaximumDelayWithMillionSampleBlocks)
{
    const auto& c = std::get<0> (GetParam());
    const bool wide = std::get<1> (GetParam());
    // With the eight-frame kernels, where this CPU has them, and without.
    if (wide && lacksWideFrames (VibratoEngine::cpuHasWideFrames()))
        GTEST_SKIP() << "this CPU has no AVX2";
    constexpr int block = 1048576;
    const int longRing = (int) (5.0 * c.sampleRate * 1.02) + block + 16;

    SideBySide pair (c.sampleRate, longRing, wide);
    EXPECT_GE ((double) pair.engine->getRingLength(), 5.0 * c.sampleRate);

    reference::Parameters p;
    p.depth = 100.0f;

    // Enough blocks that the slowest LFO reaches its peak (2.5 s).
    const int blocks = (int) std::ceil (2.6 * c.sampleRate / block);
    auto viaEngine = Stereo::noise ((size_t) blocks * block, 8), viaReference = viaEngine;
    pair.run (viaEngine, viaReference, std::vector<int> ((size_t) blocks, block), [&] (size_t) { return p; });

    expectBitExact (viaEngine, viaReference);
}

INSTANTIATE_TEST_SUITE_P (
    HighRates, EngineKeepsReadsInsideTheRing,
    ::testing::Combine (::testing::Values (LongDelayCase { "at8000", 8000.0 },
                                           LongDelayCase { "at192000", 192000.0 },
                                           LongDelayCase { "at384000", 384000.0 },
                                           LongDelayCase { "at768000", 768000.0 }),
                        ::testing::Bool()),
    [] (const auto& info) { return caseAndWidth (info); });

TEST (VibratoEngine, RatesAboveTheSampleRateKeepThePhaseInOneCycle)
{
    VibratoEngine engine (0.1f);
    engine.prepare (8000.0);

    VibratoParameters p;
    p.rateHz = 10000.0f;
    p.depthPercent = 100.0f;

    for (const float shape : { 0.0f, 1.0f })
    {
        p.shape = shape;
        auto signal = Stereo::noise (16000, 9);
        for (size_t offset = 0; offset < 16000; offset += 1000)
        {
            engine.process (signal.left.data() + offset, signal.right.data() + offset, 1000, p);
            ASSERT_GE (engine.getLfoPhase(), 0.0f);
            ASSERT_LE (engine.getLfoPhase(), 1.0f);
        }
        EXPECT_TRUE (std::all_of (signal.left.begin(), signal.left.end(), [] (float v) { return std::isfinite (v) && std::fabs (v) <= 2.0f; }));
    }
}

TEST (VibratoEngine, NonFiniteParametersKeepThePreviousValues)
{
    reference::Parameters p;
    p.rate = 4.0f;
    p.depth = 60.0f;

    SideBySide pair (48000.0);
    auto viaEngine = Stereo::noise (9600, 10), viaReference = viaEngine;
    pair.run (viaEngine, viaReference, { 4800 }, [&] (size_t) { return p; });

    auto broken = toEngine (p);
    broken.rateHz = std::numeric_limits<float>::quiet_NaN();
    broken.depthPercent = std::numeric_limits<float>::infinity();
    broken.volumeDb = std::numeric_limits<float>::quiet_NaN();
    pair.engine->process (viaEngine.left.data() + 4800, viaEngine.right.data() + 4800, 4800, broken);
    pair.ref->process (viaReference.left.data() + 4800, viaReference.right.data() + 4800, 4800, p);

    expectBitExact (viaEngine, viaReference);
}
} // namespace
