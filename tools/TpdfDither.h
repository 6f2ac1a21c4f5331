#pragma once

#include <cstdint>

// Reduces float samples to a shorter integer word with triangular (TPDF)
// dither of one step peak: the rounding error becomes noise of a fixed level,
// half a step RMS whatever the signal, with no DC and no distortion that
// follows the signal. Deterministic: the same seed gives the same file.
class TpdfDither
{
public:
    TpdfDither (int bitsPerSample, std::uint64_t seed) noexcept;

    // Writes left-justified 32-bit integers, the form JUCE's integer writers
    // take: the code shifted up by 32 - bitsPerSample.
    void quantise (const float* source, int* destination, int numSamples) noexcept;

    // The same for one sample, as the integer code itself.
    int quantiseToCode (float sample) noexcept;

private:
    double nextTriangular() noexcept;

    double scale;
    int shift;
    int largestCode, smallestCode;
    std::uint64_t state;
};
