// The eight-frame kernels against the one-frame kernel, driven directly, so
// that the increments and starting phases can be the awkward ones: the
// constant-value path predicts eight phases at once and must fall back to
// serial additions whenever the prediction would differ by a single bit.

#include "dsp/EngineFunctions.h"
#include "dsp/FrameKernels.h"
#include "dsp/WideFrameKernels.h"

#include "support/TestSignals.h"
#include "support/WideFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int ringLength = 1 << 14;
constexpr int frameCount = 4096;

// A ring full of noise, its wrap copy included, and a block to process.
struct Fixture
{
    MyWavetable table;
    std::vector<float> left = testsignals::noise (ringLength + 1, 3);
    std::vector<float> right = testsignals::noise (ringLength + 1, 4);
    std::vector<float> blockLeft = testsignals::noise (frameCount, 5);
    std::vector<float> blockRight = testsignals::noise (frameCount, 6);

    Fixture()
    {
        left[ringLength] = left[0];
        right[ringLength] = right[0];
    }

    // By default the block sits just before the ring's end, so reads cross it.
    frames::Pass pass (std::vector<float>& outLeft, std::vector<float>& outRight,
                       int newest = ringLength - frameCount / 2) const
    {
        const frames::StereoRingView rings { left.data(), right.data(), ringLength, newest };
        return { table, rings, 48000.0f, 1000.0f, outLeft.data(), outRight.data() };
    }
};

struct PhaseCase
{
    const char* name;
    float increment;
    float startPhase;
};

// Messages and test lists show the case by name, not as raw bytes.
void PrintTo (const PhaseCase& c, std::ostream* os) { *os << c.name; }

const float ulpBelowOne = std::nextafter (1.0f, 0.0f) - std::nextafter (std::nextafter (1.0f, 0.0f), 0.0f);

const PhaseCase phaseCases[] = {
    { "fiveHertzAt48k", 1.0f / (48000.0f / 5.0f), 0.0f },
    { "slowestRateAt768k", 1.0f / (768000.0f / 0.1f), 0.9f },
    // Half a grid step more than a whole one above 0.5: every addition is a
    // rounding tie, settled by the phase's last bit, so the first step (from
    // an odd last bit) is shorter than the rest.
    { "everyAdditionATie", 1.5f * ulpBelowOne, 0.5f + ulpBelowOne },
    // Too small to move a phase near 1 at all.
    { "tooSmallToMove", 1.0e-9f, 0.75f },
    { "crossesAHalfAndWraps", 1.0f / 65.0f, 0.45f },
    { "justBelowAPowerOfTwo", 3.0e-5f, std::nextafter (0.25f, 0.0f) },
    { "fromZero", 1.0e-4f, 0.0f },
    { "wrapsEveryFewFrames", 1.0f / (48000.0f / 10000.0f), 0.3f },
    // A slow LFO through the sine table's last entries, where eight of them
    // from the first frame's index would run past the table.
    { "slowThroughTheTableEnd", 1.0e-5f, 4089.5f / 4096.0f },
};

class WideSteadyFrames : public ::testing::TestWithParam<std::tuple<PhaseCase, bool>>
{
};

TEST_P (WideSteadyFrames, MatchOneFrameAtATimeBitForBit)
{
    if (lacksWideFrames (wideframes::available()))
        GTEST_SKIP() << "this CPU has no AVX2";

    const auto& c = std::get<0> (GetParam());
    const bool sine = std::get<1> (GetParam());
    const Fixture fixture;
    const frames::FrameValues values { 0.02f, 0.7f, 0.7f, 0.9f, 0.9f };

    auto serialLeft = fixture.blockLeft, serialRight = fixture.blockRight;
    const auto serialPass = fixture.pass (serialLeft, serialRight);
    float serialPhase = c.startPhase;
    std::vector<float> serialPhases;
    for (int i = 0; i < frameCount; ++i)
    {
        const float phase = frames::advancePhaseBy (serialPhase, c.increment);
        serialPhases.push_back (phase);
        if (sine)
            frames::renderFrame<true> (serialPass, phase, values, i);
        else
            frames::renderFrame<false> (serialPass, phase, values, i);
    }

    auto wideLeft = fixture.blockLeft, wideRight = fixture.blockRight;
    const auto widePass = fixture.pass (wideLeft, wideRight);
    float widePhase = c.startPhase;

    // In pieces, so that each call starts from the phase the one before left
    // and a piece can end in a part group, which the caller finishes.
    int done = 0;
    for (int piece : { 1000, 3, 8, 1085, 2000 })
    {
        const int end = done + piece;
        int next = sine ? wideframes::renderSteady<true> (widePass, widePhase, c.increment, values, done, end)
                        : wideframes::renderSteady<false> (widePass, widePhase, c.increment, values, done, end);
        ASSERT_EQ (next, end - piece % 8);
        for (; next < end; ++next)
        {
            const float phase = frames::advancePhaseBy (widePhase, c.increment);
            ASSERT_EQ (phase, serialPhases[(size_t) next]) << "frame " << next;
            if (sine)
                frames::renderFrame<true> (widePass, phase, values, next);
            else
                frames::renderFrame<false> (widePass, phase, values, next);
        }
        done = end;

        ASSERT_EQ (widePhase, serialPhases[(size_t) done - 1]) << "after frame " << done;
    }

    EXPECT_EQ (0, std::memcmp (wideLeft.data(), serialLeft.data(), sizeof (float) * frameCount));
    EXPECT_EQ (0, std::memcmp (wideRight.data(), serialRight.data(), sizeof (float) * frameCount));
}

// Renders frames 0 to count - 1 through the wide kernel (proofs on) and
// frame by frame, and says where they first differ (-1: nowhere).
long firstDifferenceFromSerial (const Fixture& fixture, int newest, float increment, float startPhase,
                                const frames::FrameValues& values, int count)
{
    std::vector<float> serialLeft (fixture.blockLeft.begin(), fixture.blockLeft.begin() + count);
    std::vector<float> serialRight (fixture.blockRight.begin(), fixture.blockRight.begin() + count);
    auto wideLeft = serialLeft, wideRight = serialRight;

    const auto serialPass = fixture.pass (serialLeft, serialRight, newest);
    float serialPhase = startPhase;
    for (int i = 0; i < count; ++i)
        frames::renderFrame<true> (serialPass, frames::advancePhaseBy (serialPhase, increment), values, i);

    const auto widePass = fixture.pass (wideLeft, wideRight, newest);
    float widePhase = startPhase;
    int i = wideframes::renderSteady<true> (widePass, widePhase, increment, values, 0, count);
    for (; i < count; ++i)
        frames::renderFrame<true> (widePass, frames::advancePhaseBy (widePhase, increment), values, i);

    if (widePhase != serialPhase)
        return count;
    for (int f = 0; f < count; ++f)
        if (std::memcmp (&wideLeft[(size_t) f], &serialLeft[(size_t) f], sizeof (float)) != 0
            || std::memcmp (&wideRight[(size_t) f], &serialRight[(size_t) f], sizeof (float)) != 0)
            return f;
    return -1;
}

// Eight frames whose delay is short or moves by less than a sample a frame
// read within nine neighbouring samples, which the kernel fetches as a window
// instead of pair by pair. Each case walks the block's reads across the
// ring's end at every alignment, putting the window's last sample on the
// ring's wrap copy and then just past it, where it must not be read (the
// rings here end at the copy, so a sanitizer build sees any read beyond it).
struct RingEndCase
{
    const char* name;
    float sweep;
    float startPhase;
    int firstNewest, lastNewest;
};

void PrintTo (const RingEndCase& c, std::ostream* os) { *os << c.name; }

constexpr int ringEndFrames = 64;

const RingEndCase ringEndCases[] = {
    { "noDelay", 0.0f, 0.25f, ringLength - ringEndFrames - 8, ringLength - ringEndFrames + 8 },
    { "underASample", 1.0e-5f, 0.25f, ringLength - ringEndFrames - 8, ringLength - ringEndFrames + 8 },
    // From phase 0 the delay rises from 720 samples by up to half a sample a
    // frame, so a group can read a sample twice and end on the ring's last.
    { "growingDelay", 0.03f, 0.0f, 650, 760 },
};

class WideFramesAtTheRingsEnd : public ::testing::TestWithParam<RingEndCase>
{
};

TEST_P (WideFramesAtTheRingsEnd, MatchOneFrameAtATimeBitForBit)
{
    if (lacksWideFrames (wideframes::available()))
        GTEST_SKIP() << "this CPU has no AVX2";

    const auto& c = GetParam();
    const Fixture fixture;
    const float increment = 1.0f / (48000.0f / 5.0f);
    const frames::FrameValues values { c.sweep, 0.7f, 0.7f, 0.9f, 0.9f };

    for (int newest = c.firstNewest; newest <= c.lastNewest; ++newest)
        ASSERT_EQ (firstDifferenceFromSerial (fixture, newest, increment, c.startPhase, values, ringEndFrames), -1)
            << "newest " << newest;
}

// Frames from phase on, one addition at a time, before one reaches limit.
int framesBelow (float phase, float increment, float limit)
{
    int frames = 0;
    while (frames::advancePhaseBy (phase, increment) < limit)
        ++frames;
    return frames;
}

// The steady kernel proves a span's phases once and then adds nothing up:
// phase k is start + k * move. Each case puts the span's end right at a
// limit of that proof, at every alignment of a group: the top of the
// phase's binade, where the move changes (the increment is not on the next
// binade's grid), and the last phase whose sine window of eight entries
// stays inside the table. The proof must reach the last whole group below
// the limit and stop there.
struct PhaseLimitCase
{
    const char* name;
    float increment;
    float limit;
};

void PrintTo (const PhaseLimitCase& c, std::ostream* os) { *os << c.name; }

const PhaseLimitCase phaseLimitCases[] = {
    // On the grid below 0.5, and half a grid step off the one above it:
    // there every addition is a tie.
    { "binadeTopAtAHalf", 1677.5f * std::ldexp (1.0f, -24), 0.5f },
    // Off both grids: the move changes from one binade to the next.
    { "binadeTopAtAQuarter", 3.0e-5f, 0.25f },
    { "sineTableEnd", 1.0e-5f, 4090.0f / 4096.0f },
};

class ProvenSteadyPhases : public ::testing::TestWithParam<PhaseLimitCase>
{
};

TEST_P (ProvenSteadyPhases, ReachTheirLimitAndMatchOneFrameAtATime)
{
    if (lacksWideFrames (wideframes::available()))
        GTEST_SKIP() << "this CPU has no AVX2";

    const auto& c = GetParam();
    const Fixture fixture;
    const frames::FrameValues values { 0.001f, 0.7f, 0.7f, 0.9f, 0.9f };
    constexpr int count = 512;

    for (int before = 60; before < 80; ++before)
    {
        // Frames to the limit: before, give or take the rounding.
        const float start = c.limit - (float) before * c.increment;
        SCOPED_TRACE (testing::Message() << before << " frames from the limit");

        const int below = framesBelow (start, c.increment, c.limit);
        float move;
        EXPECT_EQ (wideframes::provenPhases (start, c.increment, count, move), below / 8 * 8);
        EXPECT_EQ (firstDifferenceFromSerial (fixture, ringLength / 2, c.increment, start, values, count), -1);
    }
}

INSTANTIATE_TEST_SUITE_P (Limits, ProvenSteadyPhases, ::testing::ValuesIn (phaseLimitCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// Where a run of proven phases stops at a power of two, the next group is
// added up serially; it still goes without the checks while it neither
// wraps nor reaches the sine table's last window (the one whose eight
// entries start at size + 1 - 8), and only then.
TEST (ProvenSerialGroup, StopsAtTheTablesLastWindowAndAtAWrap)
{
    const float lastWindow = (float) (MyWavetable::size + 2 - 8) / (float) MyWavetable::size;
    const struct
    {
        const char* name;
        float before, last;
        bool proven;
    } cases[] = {
        { "underTheLastWindow", 0.99f, std::nextafter (lastWindow, 0.0f), true },
        { "atTheLastWindow", 0.99f, lastWindow, false },
        { "acrossAHalf", 0.4999f, 0.5001f, true },
        { "wrapped", 0.9999f, 0.0001f, false },
        { "fromZero", 0.0f, 0.001f, true },
        { "fromBelowZero", -0.001f, 0.001f, false },
        { "notANumber", std::nanf (""), 0.5f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wideframes::provenSerialGroup (c.before, c.last), c.proven) << c.name;
}

// The ring side of the proof: under a sample of delay, so that frame i
// reads ring index newest + i - 1 and the one after it, both heard, and the
// first reads walk across the ring's start (newest below 1) while the last
// walk across its end. The span the proof gives must start at the first
// whole group reading index 0 or above and end before the first reading
// past the wrap copy.
TEST (ProvenSteadyRing, SpanEndsRightAtTheRingsEnds)
{
    if (lacksWideFrames (wideframes::available()))
        GTEST_SKIP() << "this CPU has no AVX2";

    const Fixture fixture;
    const float sweep = 0.75f / 48000.0f;
    const frames::FrameValues values { sweep, 0.7f, 0.7f, 0.9f, 0.9f };
    const float increment = 1.0f / (48000.0f / 5.0f);
    constexpr int count = 128;

    for (int newest = -20; newest <= 4; ++newest)
    {
        SCOPED_TRACE (testing::Message() << "newest " << newest);
        std::vector<float> left (count), right (count);
        const auto span = wideframes::steadyRingSpan (fixture.pass (left, right, newest), increment, sweep, 0, count);
        EXPECT_EQ (span.from, std::max (0, (1 - newest + 7) / 8 * 8));
        EXPECT_EQ (span.to, count);
        EXPECT_EQ (firstDifferenceFromSerial (fixture, newest, increment, 0.25f, values, count), -1);
    }

    for (int newest = ringLength - count - 12; newest <= ringLength - count + 12; ++newest)
    {
        SCOPED_TRACE (testing::Message() << "newest " << newest);
        std::vector<float> left (count), right (count);
        const auto span = wideframes::steadyRingSpan (fixture.pass (left, right, newest), increment, sweep, 0, count);
        const int lastInside = std::min (count, ringLength + 1 - newest);
        EXPECT_EQ (span.from, 0);
        EXPECT_EQ (span.to, lastInside / 8 * 8);
        EXPECT_EQ (firstDifferenceFromSerial (fixture, newest, increment, 0.25f, values, count), -1);
    }
}

INSTANTIATE_TEST_SUITE_P (Delays, WideFramesAtTheRingsEnd, ::testing::ValuesIn (ringEndCases),
                          [] (const auto& info) { return std::string (info.param.name); });

INSTANTIATE_TEST_SUITE_P (
    Increments, WideSteadyFrames,
    ::testing::Combine (::testing::ValuesIn (phaseCases), ::testing::Bool()),
    [] (const auto& info) {
        return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) ? "_sine" : "_triangle");
    });
} // namespace
