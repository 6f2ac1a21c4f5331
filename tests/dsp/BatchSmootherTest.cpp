// BatchSmoother must give exactly the framework smoother's values, as values
// or as runs: the engine's output is defined by juce::SmoothedValue's linear
// ramp, bit for bit. Each case drives both with the same script of calls and
// compares every value and the state after every call.

#include "dsp/BatchSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using Framework = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

class Pair
{
public:
    explicit Pair (float initial) : batch (initial), framework (initial) {}

    void resetSteps (int steps)
    {
        batch.reset (steps);
        framework.reset (steps);
        expectSameState ("reset");
    }

    void setTarget (float target)
    {
        batch.setTargetValue (target);
        framework.setTargetValue (target);
        expectSameState ("setTargetValue");
    }

    void jumpTo (float value)
    {
        batch.setCurrentAndTargetValue (value);
        framework.setCurrentAndTargetValue (value);
        expectSameState ("setCurrentAndTargetValue");
    }

    void take (int count)
    {
        std::vector<float> taken ((size_t) count + 1, -12345.0f);
        batch.take (taken.data(), count);

        for (int i = 0; i < count; ++i)
        {
            const float expected = framework.getNextValue();
            ASSERT_EQ (bitsOf (taken[(size_t) i]), bitsOf (expected))
                << "value " << i << " of " << count << ": " << taken[(size_t) i] << " vs " << expected;
        }

        EXPECT_EQ (taken[(size_t) count], -12345.0f) << "wrote past the run";
        expectSameState ("take");
    }

    // Whether the batch smoother gave the next count values as a run. A run
    // must hold exactly the framework's values; a refusal must change nothing.
    bool takeRun (int count)
    {
        BatchSmoother::Run run { -12345.0f, -12345.0f };
        const bool given = batch.takeRun (count, run);

        if (given)
        {
            for (int k = 1; k <= count; ++k)
            {
                const float expected = framework.getNextValue();
                if (bitsOf (run.at (k)) != bitsOf (expected))
                {
                    ADD_FAILURE() << "value " << k << " of " << count << ": " << run.at (k) << " vs " << expected;
                    break;
                }
            }
        }

        expectSameState ("takeRun");
        return given;
    }

private:
    void expectSameState (const char* after)
    {
        EXPECT_EQ (bitsOf (batch.getCurrentValue()), bitsOf (framework.getCurrentValue())) << after;
        EXPECT_EQ (bitsOf (batch.getTargetValue()), bitsOf (framework.getTargetValue())) << after;
        EXPECT_EQ (batch.isSmoothing(), framework.isSmoothing()) << after;
    }

    BatchSmoother batch;
    Framework framework;
};

TEST (BatchSmoother, RunsMatchTheFrameworkAcrossTheEndOfARamp)
{
    // Runs that stop short of, on, and past the ramp's last step, for the
    // shortest ramps and a typical one.
    for (int steps : { 1, 2, 3, 441 })
    {
        SCOPED_TRACE (steps);
        for (int count : { 0, 1, steps - 1, steps, steps + 1, 3 * steps + 5 })
        {
            if (count < 0)
                continue;
            Pair pair (0.25f);
            pair.resetSteps (steps);
            pair.setTarget (0.9f);
            pair.take (count);
            pair.take (steps); // whatever is left, then steady values
        }
    }
}

TEST (BatchSmoother, RetargetingKeepsTheFrameworksStep)
{
    Pair pair (1.0f);
    pair.resetSteps (480);
    pair.setTarget (0.0f);
    pair.take (100);
    pair.setTarget (0.0f); // the same target: the ramp and its step run on
    pair.take (100);
    pair.setTarget (2.0f); // a new target mid-ramp: a new step from here
    pair.take (479);
    pair.take (2);
    pair.resetSteps (0); // no ramp length: targets are taken at once
    pair.setTarget (-3.0f);
    pair.take (4);
}

TEST (BatchSmoother, StepsEndingHalfWayBetweenFloatsAndCrossingPowersOfTwo)
{
    // Runs are worked out in one go where the sums stay between two powers
    // of two. These ramps break the shortcuts: a step of exactly one and a
    // half grid steps from an odd and an even start (rounding to even moves
    // the first sum by a different amount than the rest), and ramps across
    // 1.0 and 0.5 in both directions and up from zero.
    const float grid = std::ldexp (1.0f, -23); // between 1 and 2
    struct Ramp
    {
        float from, to;
        int steps;
    };
    const Ramp ramps[] = {
        { 1.0f + grid, 1.0f + grid + 96.0f * grid, 64 },
        { 1.0f + 2.0f * grid, 1.0f + 2.0f * grid + 96.0f * grid, 64 },
        { 1.0f + 200.0f * grid, 1.0f + 200.0f * grid - 96.0f * grid, 64 },
        { 0.9f, 1.1f, 64 },
        { 1.1f, 0.3f, 64 },
        { 0.0f, 1.0f, 480 },
        { -0.25f, 0.25f, 64 },
    };

    for (const auto& r : ramps)
    {
        SCOPED_TRACE (testing::Message() << r.from << " to " << r.to);
        for (int run : { 8, 16, 64 })
        {
            Pair pair (r.from);
            pair.resetSteps (r.steps);
            pair.setTarget (r.to);
            for (int taken = 0; taken <= r.steps; taken += run)
                pair.take (run);
        }
    }
}

TEST (BatchSmoother, RunsAreGivenExactlyWhereTheSumsMoveByOneAmount)
{
    struct Case
    {
        const char* name;
        float from, to;
        int steps, count;
        bool given;
    };
    const Case cases[] = {
        { "insideOneBinade", 0.25f, 0.3f, 480, 64, true },
        { "downInsideOneBinade", -0.4f, -0.3f, 64, 16, true },
        { "upToJustBeforeTheLastStep", 0.25f, 0.3f, 64, 63, true },
        { "landingOnTheLastValue", 0.25f, 0.3f, 64, 64, true },
        { "landingMidRun", 0.3f, 0.25f, 64, 100, true },
        { "landingOnTheFirstValue", 0.3f, 0.25f, 1, 8, true },
        { "landingOnOne", 0.6f, 1.0f, 480, 480, true },
        { "landingOnZero", 0.5f, 0.0f, 2, 8, true },
        { "acrossOne", 0.9f, 1.1f, 64, 32, false },
        { "landingAcrossAHalf", 1.0f, 0.4f, 64, 64, false },
        { "downFromOne", 1.0f, 0.7079458f, 480, 64, true },
        { "upFromMinusOne", -1.0f, -0.6f, 480, 64, true },
        { "steadyValue", 0.5f, 0.5f, 480, 64, true },
        { "steadyZero", 0.0f, 0.0f, 480, 64, true },
        { "steadyNegativeZero", -0.0f, -0.0f, 480, 64, true }, // stays -0, not -0 + k * 0
        { "steadySubnormal", 1.0e-40f, 1.0e-40f, 480, 64, true },
        { "noRamp", 0.3f, 0.6f, 0, 64, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Pair pair (c.from);
        pair.resetSteps (c.steps);
        pair.setTarget (c.to);
        EXPECT_EQ (pair.takeRun (c.count), c.given);
        pair.take (c.steps + 1); // whatever is left stays in step
    }
}

TEST (BatchSmoother, RandomScriptsMatchTheFramework)
{
    // Targets close together and far apart, repeated targets, jumps and
    // resets in the middle of ramps, runs of every length the engine uses.
    std::mt19937 random (20261215u);
    const float targets[] = { 0.0f, 1.0f, 0.1f, 0.1000001f, 10000.0f, 1.0e-30f, -0.5f, 0.7071f };
    const int runs[] = { 0, 1, 2, 7, 8, 16, 63, 64, 128, 200 };

    for (int steps : { 0, 1, 2, 5, 441, 4800 })
    {
        SCOPED_TRACE (steps);
        Pair pair (0.1f);
        pair.resetSteps (steps);
        int runsGiven = 0;

        for (int call = 0; call < 3000 && ! testing::Test::HasFatalFailure(); ++call)
        {
            const auto pick = random() % 100;
            if (pick < 30)
                pair.setTarget (targets[random() % std::size (targets)]);
            else if (pick < 33)
                pair.jumpTo (targets[random() % std::size (targets)]);
            else if (pick < 35)
                pair.resetSteps (steps);
            else if (pick < 70)
                pair.take (runs[random() % std::size (runs)]);
            else
                runsGiven += pair.takeRun (runs[random() % std::size (runs)]) ? 1 : 0;
        }
        EXPECT_GT (runsGiven, 0) << "no call ever took the run path";
    }
}
} // namespace
