/*
 * Maps a value from one range to another, linearly or through a power curve; nothing is clamped,
 * and srcMin must differ from srcMax.
 */
#include "processor/ValueMappings.h"

#include "dsp/SinglePrecisionMath.h"

float mapLinear (float srcMin, float srcMax, float dstMin, float dstMax, float value)
{
    return (value - srcMin) * (dstMax - dstMin) / (srcMax - srcMin) + dstMin;
}

float mapWithSkew (float srcMin, float srcMax, float dstMin, float dstMax, float skew, float value)
{
    return powerOf ((value - srcMin) / (srcMax - srcMin), skew) * (dstMax - dstMin) + dstMin;
}

float mapWithInverseSkew (float srcMin, float srcMax, float dstMin, float dstMax, float skew, float value)
{
    // Undoes mapWithSkew, up to rounding, when the ranges are swapped: at skew 2, proportion 0.5
    // became 0.25 and returns to 0.5.
    return powerOf ((value - srcMin) / (srcMax - srcMin), 1.0f / skew) * (dstMax - dstMin) + dstMin;
}
