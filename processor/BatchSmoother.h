#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// The framework's linear smoother, able to hand out a run of values at once.
//
// getNextValue tests the countdown twice for every value, and while all four
// of the engine's smoothers ramp those tests cost more than the vibrato's own
// arithmetic. take tests it once per run and leaves plain additions.
//
// The framework keeps its step private, so setTargetValue works it out again
// with the framework's own expression on the same operands whenever a ramp
// starts. Both copies therefore hold the same bits, and take gives exactly
// what as many calls to getNextValue would. setTargetValue and the reset
// functions are the only places that change the step or the countdown other
// than stepping; reset and setCurrentAndTargetValue end the ramp, so the
// step only matters from a setTargetValue that starts one.
class BatchSmoother : public juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
    using Base = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

public:
    using Base::Base;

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
        const float increment = step;
        float value = this->currentValue;
        for (int i = 0; i < adding; ++i)
        {
            value += increment;
            out[i] = value;
        }
        this->currentValue = value;
        this->countdown -= adding;

        if (adding < count && this->countdown > 0)
        {
            this->countdown = 0;
            this->currentValue = this->target;
        }

        std::fill (out + adding, out + count, this->target);
    }

private:
    float step = 0.0f;
};
