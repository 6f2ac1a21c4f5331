#pragma once

#include <cmath>

// Small pure operations of the vibrato engine. Each one is written exactly as
// the engine's reference arithmetic: changing the order of operations changes
// the output bits.

// Advances an LFO phase (in cycles) by one sample. The phase may land on 1.0
// exactly; only a phase above 1 wraps.
inline float advancePhase (float& phase, float frequency, float sampleRate)
{
    phase += 1.0f / (sampleRate / frequency);

    if (phase > 1.0f)
    {
        phase -= 1.0f;

        // Only a rate above the sample rate (10 kHz at 8 kHz, say) can step
        // more than a whole cycle; keep the phase inside one cycle then too.
        if (phase > 1.0f)
            phase -= std::floor (phase);
    }

    return phase;
}

inline float mixDryWet (float dry, float wet, float mix)
{
    return (1.0f - mix) * dry + wet * mix;
}

inline float dbToGain (float decibels)
{
    return decibels > -200.0f ? powf (10.0f, decibels / 20.0f) : 0.0f;
}

inline float percentToFraction (float percent)
{
    return percent * 0.01f;
}

inline float msToSeconds (float milliseconds)
{
    return milliseconds * 0.001f;
}
