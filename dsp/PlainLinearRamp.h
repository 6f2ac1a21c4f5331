#pragma once

// A linear ramp with the framework's semantics, written out plainly: a new
// target restarts the ramp from the current value, an unchanged target does
// nothing, and value += step until the countdown ends on the target. The
// plug-in smooths with BatchSmoother and never uses it; it is the plain
// arithmetic that the tests' reference vibrato and the benchmarks' minimal
// loops hold the engine's smoothers against, written once for both.

#include <cmath>

struct PlainLinearRamp
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int steps = 0, countdown = 0;

    explicit PlainLinearRamp (float initial) : current (initial), target (initial) {}

    void reset (double sampleRate, double seconds)
    {
        steps = (int) std::floor (seconds * sampleRate);
        current = target;
        countdown = 0;
    }

    void setTarget (float value)
    {
        if (value == target)
            return;
        if (steps <= 0)
        {
            current = target = value;
            countdown = 0;
            return;
        }
        target = value;
        countdown = steps;
        step = (target - current) / (float) countdown;
    }

    float next()
    {
        if (countdown <= 0)
            return target;
        --countdown;
        if (countdown > 0)
            current += step;
        else
            current = target;
        return current;
    }
};
