/*
 * Scales each sample to integer steps, adds triangular noise from a seeded generator, rounds and
 * limits the result. The generator state advances once per sample, so the output depends on the
 * order of calls.
 */
#include "tools/TpdfDither.h"

#include <algorithm>
#include <cmath>

// For 16 bits the scale is 32768 and the codes run from -32768 to 32767. The added constant keeps
// seed 0 from giving state 0, which xorshift can never leave.
TpdfDither::TpdfDither (int bitsPerSample, std::uint64_t seed) noexcept
    : scale (std::ldexp (1.0, bitsPerSample - 1)),
      shift (32 - bitsPerSample),
      largestCode ((1 << (bitsPerSample - 1)) - 1),
      smallestCode (-(1 << (bitsPerSample - 1))),
      state (seed * 0x9e3779b97f4a7c15ULL + 0x632be59bd9b4e019ULL)
{
}

// The sum of two independent uniform values in [0, 1), less one: triangular
// on (-1, 1), in steps of the target word. xorshift64* gives both halves.
double TpdfDither::nextTriangular() noexcept
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const auto bits = state * 0x2545f4914f6cdd1dULL;
    constexpr double unit = 1.0 / 4294967296.0;
    return (double) (bits & 0xffffffffu) * unit + (double) (bits >> 32) * unit - 1.0;
}

int TpdfDither::quantiseToCode (float sample) noexcept
{
    const double dithered = (double) sample * scale + nextTriangular();
    const double rounded = std::floor (dithered + 0.5);
    // NaN would pass through the clamp, and converting it to int is undefined.
    if (std::isnan (rounded))
        return 0;
    return (int) std::clamp (rounded, (double) smallestCode, (double) largestCode);
}

void TpdfDither::quantise (const float* source, int* destination, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        destination[i] = (int) ((std::uint32_t) quantiseToCode (source[i]) << shift);
}
