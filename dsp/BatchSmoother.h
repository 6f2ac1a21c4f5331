#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The framework's linear smoother, able to hand out a run of values at once.
//
// getNextValue tests the countdown twice for every value, and while all four
// of the engine's smoothers ramp those tests cost more than the vibrato's own
// arithmetic. take tests it once per run, and where it can works the run out
// as sums that do not wait for each other (addSteps); takeRun hands such a run
// over as a formula instead of values.
//
// The framework keeps its step private, so setTargetValue works it out again
// with the framework's own expression on the same operands whenever a ramp
// starts. Both copies therefore hold the same bits, and take gives exactly
// what as many calls to getNextValue would. setTargetValue and the reset
// functions are the only places that change the step or the countdown other
// than stepping; reset and setCurrentAndTargetValue end the ramp, so the
// step only matters from a setTargetValue that starts one. The framework's
// setTargetValue is not virtual, so the base is private: no caller can reach
// it and leave the step behind.
class BatchSmoother : private juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
    using Base = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

public:
    using Base::Base;
    using Base::getCurrentValue;
    using Base::getNextValue;
    using Base::getTargetValue;
    using Base::isSmoothing;
    using Base::reset;
    using Base::setCurrentAndTargetValue;

    void setTargetValue (float newValue) noexcept
    {
        const float previousTarget = this->target;
        Base::setTargetValue (newValue);

        // The framework returns early on an equal target, keeping its step.
        if (! (newValue == previousTarget) && this->isSmoothing())
            step = (this->target - this->currentValue) / (float) this->countdown;
    }

    // Writes the next count values to out, as count calls to getNextValue.
    void take (float* out, int count) noexcept
    {
        // Every value before the ramp's last step is the previous one plus
        // the step; the last step lands on the target itself.
        const int adding = std::max (0, std::min (count, this->countdown - 1));
        if (adding > 0)
            this->currentValue = addSteps (this->currentValue, step, out, adding);
        this->countdown -= adding;

        // clang-format off
        if (adding < count && this->countdown > 0)
        // clang-format on
        {
            this->countdown = 0;
            this->currentValue = this->target;
        }

        std::fill (out + adding, out + count, this->target);
    }

    // A run of values that moves by the same exact amount each step until
    // the ramp lands: value k, counted from 1, is start + k * move, and
    // neither the product nor the sum rounds; from value landsAt on it is the
    // target itself.
    struct Run
    {
        float start, move;
        static constexpr int never = std::numeric_limits<int>::max();
        int landsAt = never;
        float target = 0.0f;

        float at (int k) const noexcept { return k >= landsAt ? target : start + (float) k * move; }
        bool lands() const noexcept { return landsAt != never; }

        // Values from + 1 to to into out[from] to out[to - 1].
        void write (float* out, int from, int to) const noexcept
        {
            for (int k = from; k < to; ++k)
                out[k] = at (k + 1);
        }
    };

    // When the next count values form a run, gives it and moves past them as
    // count calls to getNextValue would; otherwise changes nothing and returns
    // false, and take gives the values. A caller can then work the values out
    // where it needs them instead of reading them back from memory.
    bool takeRun (int count, Run& run) noexcept
    {
        if (! this->isSmoothing())
        {
            // target + k * 0 is the target itself unless it is zero (-0 + 0 is
            // +0), subnormal or not finite; those have landed from the start.
            const bool landed = ! std::isnormal (this->target);
            run = { this->target, 0.0f, landed ? 1 : Run::never, this->target };
            return true;
        }

        // The values before the ramp's last step are sums; that step lands on
        // the target.
        const int sums = std::min (count, this->countdown - 1);
        float move = 0.0f;
        if (sums > 0 && ! sumsAreLinear (this->currentValue, step, sums, move))
            return false;

        if (count >= this->countdown)
        {
            run = { this->currentValue, move, this->countdown, this->target };
            this->currentValue = this->target;
            this->countdown = 0;
            return true;
        }

        run = { this->currentValue, move };
        this->currentValue = run.at (count);
        this->countdown -= count;
        return true;
    }

    // Whether value + step, + step, ... count times, each sum rounded as
    // float, is value + k * move for k = 1 to count, exactly.
    //
    // Between two powers of two every float sits on one grid, so while the
    // sums stay there each addition moves the sum by the same whole number of
    // grid steps: the step rounded onto the grid. The one exception is a step
    // that ends exactly half-way between two grid points; rounding then picks
    // the even point, so the first move can differ from the rest, and after
    // it every sum is even and every move the same. Hence: if the start and
    // the last sum share a grid, and the first two moves agree, sum k is
    // value + k * move exactly (k * move is a whole number of grid steps
    // inside the range, so the product and the sum need no rounding). The
    // wide kernels prove an LFO's phases by it too (wideframes::provenPhases).
    static bool sumsAreLinear (float value, float step, int count, float& move) noexcept
    {
        const float first = value + step;
        move = first - value;
        const float last = value + (float) count * move;
        return shareGrid (value, last) && (first + step) - first == move;
    }

private:
    // value + step, + step, ... count times, each sum rounded as float, into
    // out; returns the last sum. Linear sums do not depend on each other and
    // vectorise; anything else takes the additions one by one.
    static float addSteps (float value, float step, float* out, int count) noexcept
    {
        float move;
        if (sumsAreLinear (value, step, count, move))
            return writeRun ({ value, move }, out, count);

        for (int k = 0; k < count; ++k)
        {
            value += step;
            out[k] = value;
        }
        return value;
    }

    static float writeRun (const Run& run, float* out, int count) noexcept
    {
        run.write (out, 0, count);
        return run.at (count);
    }

    // Whether everything from a to b sits on the grid of b's binade: a and b
    // normal numbers of the same sign and exponent, or a the power of two
    // just above b's binade, which is a point of that grid too. The second
    // case is a ramp down from a gain of 1 or a dry/wet of 100 %. Zero and
    // subnormals are left to the additions, since the audio thread may flush
    // subnormals to zero; so are infinity and NaN.
    static bool shareGrid (float a, float b) noexcept
    {
        std::uint32_t bitsA, bitsB;
        std::memcpy (&bitsA, &a, sizeof a);
        std::memcpy (&bitsB, &b, sizeof b);
        const std::uint32_t exponentA = (bitsA >> 23) & 0xffu;
        const std::uint32_t exponentB = (bitsB >> 23) & 0xffu;
        const bool sameSign = ((bitsA ^ bitsB) >> 31) == 0;
        const bool powerOfTwo = (bitsA & 0x7fffffu) == 0;
        const bool onBsGrid = exponentA == exponentB || (powerOfTwo && exponentA == exponentB + 1);
        return sameSign && onBsGrid && exponentB != 0 && exponentA != 0xffu;
    }

    float step = 0.0f;
};
