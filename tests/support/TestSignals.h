/*
 * Makes repeatable input for tests: noise and sine buffers, and block lengths to cut them into.
 * Each function depends only on its arguments and keeps no state between calls.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace testsignals
{
// Deterministic full-band noise in [-amplitude, amplitude): the same on every
// machine, so failures reproduce.
inline std::vector<float> noise (size_t length, uint32_t seed, float amplitude = 0.5f)
{
    std::vector<float> out (length);
    uint32_t state = seed * 2654435761u + 1u;
    for (auto& v : out)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give 0 to 16777215, which a float holds exactly; dividing by 8388608 and
        // subtracting 1 gives -1 up to just below 1.
        v = amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

inline std::vector<float> sine (size_t length, double frequency, double sampleRate, float amplitude = 0.5f)
{
    std::vector<float> out (length);
    for (size_t i = 0; i < length; ++i)
        out[i] = amplitude * (float) std::sin (2.0 * 3.14159265358979323846 * frequency * (double) i / sampleRate);
    return out;
}

// Block lengths that wander between 1 and maxLength, also deterministic.
inline std::vector<int> varyingBlockSizes (size_t total, int maxLength, uint32_t seed)
{
    std::vector<int> sizes;
    uint32_t state = seed + 7u;
    size_t done = 0;
    while (done < total)
    {
        state = state * 1664525u + 1013904223u;
        int n = 1 + (int) ((state >> 8) % (uint32_t) maxLength);
        // The last block is cut so that the sizes add up to exactly total.
        if ((size_t) n > total - done)
            n = (int) (total - done);
        sizes.push_back (n);
        done += (size_t) n;
    }
    return sizes;
}
} // namespace testsignals
