// The frame arithmetic's LFO, mix, phase step and sweep against the
// reference's one-value operations (tests/support/ReferenceVibrato.h), written
// apart from the plug-in's code, bit for bit, in one lane and in four.

#include "dsp/FrameKernels.h"

#include "support/ReferenceVibrato.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Phases where the table lookup or the triangle turns a corner: the cycle's
// ends, the table's last interval, the triangle's fold, and values a float
// step either side of them, then a spread across the cycle.
std::vector<float> awkwardPhases()
{
    std::vector<float> phases { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f - 1.0f / MyWavetable::size, 1.0e-30f };
    for (const float edge : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        phases.push_back (std::nextafter (edge, 0.0f));
        phases.push_back (std::nextafter (edge, 2.0f));
    }
    for (int k = 0; k < 1000; ++k)
        phases.push_back ((float) k * 0.0009876543f);
    while (phases.size() % 4 != 0)
        phases.push_back (0.5f);
    return phases;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (FrameArithmetic, TheLfoIsTheTableAndTheTriangleInEveryWidth)
{
    const MyWavetable table;
    const reference::SineTable referenceTable;
    const auto phases = awkwardPhases();
    bool outside = false;
    const auto sine = [&] (float phase) { return reference::sineUnipolar (referenceTable, phase, outside); };

    for (std::size_t i = 0; i < phases.size(); ++i)
    {
        SCOPED_TRACE (phases[i]);
        using One = frames::FrameArithmetic<frames::ScalarLanes>;
        EXPECT_TRUE (sameBits (One::lfoAt<true> (table, phases[i]), sine (phases[i])));
        EXPECT_TRUE (sameBits (One::lfoAt<false> (table, phases[i]), reference::triangleUnipolar (phases[i])));
    }

#if VELTRANO_FOUR_FRAMES
    using Four = frames::FrameArithmetic<frames::FourLanes>;
    for (std::size_t i = 0; i < phases.size(); i += 4)
    {
        float sines[4], triangles[4];
        frames::FourLanes::store (sines, Four::lfoAt<true> (table, frames::FourLanes::load (&phases[i])));
        frames::FourLanes::store (triangles, Four::lfoAt<false> (table, frames::FourLanes::load (&phases[i])));
        for (std::size_t n = 0; n < 4; ++n)
        {
            SCOPED_TRACE (phases[i + n]);
            EXPECT_TRUE (sameBits (sines[n], sine (phases[i + n])));
            EXPECT_TRUE (sameBits (triangles[n], reference::triangleUnipolar (phases[i + n])));
        }
    }
#endif
    EXPECT_FALSE (outside) << "a phase the reference cannot read";
}

// One frame through the whole arithmetic at zero delay: the wet signal is the
// newest sample, so the output is the dry/wet mix of dry and wet, times the
// gain.
TEST (FrameArithmetic, TheMixIsTheDryWetMix)
{
    const MyWavetable table;
    struct Case
    {
        float dry, wet, mix, gain;
    };
    const Case cases[] = { { 0.3f, -0.7f, 0.5f, 1.0f }, { 1.0f, 0.25f, 0.01f, 0.5f }, { -0.1f, 0.9f, 1.0f, 2.0f }, { 0.123f, 0.456f, 0.0f, 1.0f }, { 1.0e-38f, -1.0e-38f, 0.3f, 3.98f } };

    for (const auto& c : cases)
    {
        // Ring sample 0 is the wet one; the copy after the last keeps pairs whole.
        std::vector<float> ring { c.wet, 0.0f, c.wet };
        float left = c.dry, right = c.dry;
        const frames::Pass pass { table, { ring.data(), ring.data(), 2, 0 }, 48000.0f, 10.0f, &left, &right };
        const frames::FrameValues values { 0.0f, c.mix, c.mix, c.gain, c.gain };

        frames::renderFrame<true> (pass, 0.25f, values, 0);
        EXPECT_TRUE (sameBits (left, reference::mixDryWet (c.dry, c.wet, c.mix) * c.gain)) << c.dry << " " << c.wet << " " << c.mix;
        EXPECT_TRUE (sameBits (right, left));
    }
}

// The values worked out before a frame, in one lane and in four, against the
// reference's, over rates from the bottom of the range to past the sample
// rate, and depths from 0 to 1.
TEST (FrameArithmetic, ThePhaseStepAndTheSweepAreTheReferencesInEveryWidth)
{
    const float rates[] = { 0.1f, 0.1000001f, 0.37f, 1.0f, 5.0f, 123.456f, 2000.0f, 9999.9f, 10000.0f, 48000.0f };
    const float depths[] = { 0.0f, 0.01f, 0.3333f, 0.5f, 1.0f };
    const float sampleRates[] = { 8000.0f, 44100.0f, 48000.0f, 192000.0f, 768000.0f };
    constexpr float rateMin = 0.1f, maxDelayMs = 5000.0f;

    for (const float fs : sampleRates)
        for (const float rate : rates)
            for (const float depth : depths)
            {
                SCOPED_TRACE (testing::Message() << "fs " << fs << " rate " << rate << " depth " << depth);
                const float increment = reference::phaseIncrement (rate, fs);
                const float sweep = reference::sweepSeconds (depth, rateMin, rate, maxDelayMs);
                EXPECT_TRUE (sameBits (frames::phaseIncrement (rate, fs), increment));
                EXPECT_TRUE (sameBits (frames::sweepSeconds (depth, rateMin, rate, maxDelayMs), sweep));
#if VELTRANO_FOUR_FRAMES
                using Four = frames::FrameArithmetic<frames::FourLanes>;
                using L = frames::FourLanes;
                float increments[4], sweeps[4];
                L::store (increments, Four::phaseIncrement (L::floats (rate), L::floats (fs)));
                L::store (sweeps, Four::sweepSeconds (L::floats (depth), L::floats (rateMin), L::floats (rate), L::floats (maxDelayMs)));
                for (int n = 0; n < 4; ++n)
                {
                    EXPECT_TRUE (sameBits (increments[n], increment));
                    EXPECT_TRUE (sameBits (sweeps[n], sweep));
                }
#endif
            }
}
