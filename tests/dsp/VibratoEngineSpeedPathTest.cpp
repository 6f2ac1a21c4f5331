// The engine runs frames in two ways: batches while any smoother ramps, and a
// loop with every smoothed value held constant once all ramps have arrived.
// These cases put the switch between the two where it is easiest to get
// wrong and compare against the naive reference bit for bit.

#include "dsp/VibratoEngine.h"

#include "EngineTestSupport.h"

#include "support/ReferenceVibrato.h"
#include "support/TestSignals.h"
#include "support/WideFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
struct SpeedPathCase
{
    const char* name;
    double sampleRate;
    std::vector<int> blocks;
    Schedule schedule;
};

// Messages and test lists show the case by name, not as raw bytes.
void PrintTo (const SpeedPathCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> repeat (int blockSize, int count)
{
    return std::vector<int> ((size_t) count, blockSize);
}

// Block sizes from one frame to more than a ring pass, around the kernels'
// group (8), pass (64) and batch lengths, repeated.
std::vector<int> blocksOfEverySize (int repeats)
{
    std::vector<int> blocks;
    for (int r = 0; r < repeats; ++r)
        for (int n : { 1, 7, 8, 9, 63, 64, 65, 333, 512, 1024, 4096, 5000 })
            blocks.push_back (n);
    return blocks;
}

// Moves one parameter at a time, so each smoother's ramp ends on its own,
// inside a block and inside a batch.
reference::Parameters oneAtATime (size_t block)
{
    reference::Parameters p;
    p.rate = block >= 3 ? 7.0f : 5.0f;
    p.depth = block >= 60 ? 40.0f : 100.0f;
    p.dryWet = block >= 110 ? 30.0f : 100.0f;
    p.volume = block >= 150 ? -6.0f : 0.0f;
    return p;
}

// At 48 kHz the rate and depth ramps take 4800 frames and dry/wet and volume
// 240 frames (480 steps, two per frame).
// clang-format off
const SpeedPathCase cases[] = {
    { "eachSmootherRampsAloneAndEndsMidBlock", 48000.0, repeat (100, 200), oneAtATime },
    { "rateRampEndsExactlyAtABlockBoundary", 48000.0, repeat (4800, 6),
      [] (size_t b) { reference::Parameters p; p.depth = 80.0f; p.rate = b >= 1 ? 9.0f : 4.0f; return p; } },
    { "mixAndGainRampsEndExactlyAtABlockBoundary", 48000.0, repeat (240, 12),
      [] (size_t b) { reference::Parameters p; p.depth = 60.0f; p.rate = 3.0f;
                      p.dryWet = b >= 2 ? 25.0f : 75.0f; p.volume = b >= 2 ? 4.0f : -4.0f; return p; } },
    { "shapeSwitchesWhileRampingAndWhileSteady", 44100.0, repeat (333, 60),
      [] (size_t b) { reference::Parameters p; p.depth = 100.0f; p.shape = (b / 3) % 2 == 0 ? 0.0f : 1.0f;
                      p.rate = (b / 20) % 2 == 0 ? 2.0f : 11.0f; return p; } },
    { "emptyBlocksBetweenRampingOnes", 48000.0, { 0, 37, 0, 64, 0, 1, 63, 0, 128, 0, 0, 65, 500, 0, 4000, 0, 1 },
      [] (size_t b) { reference::Parameters p; p.depth = b % 2 == 0 ? 100.0f : 20.0f; p.rate = 1.0f + (float) b;
                      p.volume = -(float) b; p.dryWet = 50.0f; return p; } },
    { "newTargetsEveryBlockNeverReachTheSteadyLoop", 48000.0, repeat (512, 40),
      [] (size_t b) { reference::Parameters p; p.depth = 80.0f - (float) (b % 2) * 30.0f;
                      p.rate = b % 2 == 0 ? 5.0f : 7.5f; p.dryWet = b % 2 == 0 ? 50.0f : 60.0f;
                      p.volume = b % 2 == 0 ? 0.0f : -3.0f; return p; } },
    { "fastestRateHeldSteady", 44100.0, repeat (1000, 30),
      [] (size_t) { reference::Parameters p; p.depth = 100.0f; p.rate = 10000.0f; return p; } },
    // Steady blocks of every awkward size while the rings' write position
    // wraps twice (their length at 16 kHz is about 85000), at a delay the
    // steady proof takes and then at one five times as long.
    { "steadyBlocksOfEverySizeAcrossTheRingsWrap", 16000.0, blocksOfEverySize (18),
      [] (size_t b) { reference::Parameters p; p.depth = 100.0f; p.rate = b < 100 ? 3.0f : 0.6f; return p; } },
};
// clang-format on

// The engine's speed paths, each turned off once: none may change a bit.
struct PathChoice
{
    const char* name;
    VibratoEngine::SpeedPaths paths;
};

void PrintTo (const PathChoice& c, std::ostream* os) { *os << c.name; }

const PathChoice pathChoices[] = {
    { "all", {} },
    { "narrow", { false } },
    { "noRampRuns", { true, false } },
    { "noRangeProof", { true, true, false } },
};

// Each case runs with every path, where this CPU has the eight-frame
// kernels, and without each.
class EngineSpeedPaths : public ::testing::TestWithParam<std::tuple<SpeedPathCase, PathChoice>>
{
};

TEST_P (EngineSpeedPaths, MatchTheReferenceBitForBit)
{
    const auto& c = std::get<0> (GetParam());
    const auto paths = std::get<1> (GetParam()).paths;
    if (paths.wideFrames && lacksWideFrames (VibratoEngine::cpuHasWideFrames()))
        GTEST_SKIP() << "this CPU has no AVX2";

    size_t total = 0;
    for (int n : c.blocks)
        total += (size_t) n;

    SideBySide pair (c.sampleRate, 1000000, paths);
    ASSERT_EQ (pair.engine->usesWideFrames(), paths.wideFrames);
    auto viaEngine = Stereo::noise (total, 7);
    auto viaReference = viaEngine;
    pair.run (viaEngine, viaReference, c.blocks, c.schedule);

    EXPECT_EQ (pair.firstPhaseDifference, -1) << "the LFO phases parted after this block";
    expectBitExact (viaEngine, viaReference);
}

INSTANTIATE_TEST_SUITE_P (Switches, EngineSpeedPaths,
                          ::testing::Combine (::testing::ValuesIn (cases), ::testing::ValuesIn (pathChoices)),
                          [] (const auto& info) {
                              return std::string (std::get<0> (info.param).name) + "_"
                                     + std::get<1> (info.param).name;
                          });
} // namespace
