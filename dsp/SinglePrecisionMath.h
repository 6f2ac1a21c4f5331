#pragma once

#include <cmath>

// The single-precision sine and power, computed in double and rounded once to
// float: that is the correctly rounded result for practically every input, so
// it is the same bit pattern with every C library. The libraries' own sinf and
// powf are not: glibc's and the Windows runtime's differ by an ulp on some
// inputs (64 of the 4096 sine-table entries), which would make the Linux and
// Windows plug-ins sound a little different and save different parameter
// values. Neither runs per sample.
inline float sineOf (float x)
{
    return (float) std::sin ((double) x);
}

inline float powerOf (float base, float exponent)
{
    return (float) std::pow ((double) base, (double) exponent);
}
