#pragma once

#include <array>
#include <cmath>

// One cycle of a sine, read with linear interpolation, so the LFO costs a
// table read instead of a sine call per sample.
class MyWavetable
{
public:
    MyWavetable();

    // The one table every engine in the process reads: the same entries for
    // every instance, built once, on first use, thread-safely.
    static const MyWavetable& sine();

    void fillWithSine();

    // Sine at a phase in cycles, mapped to 0..1.
    float lookupUnipolar (float phase) const noexcept
    {
        const float position = (float) size * phase;
        const int index = (int) position;
        const float frac = position - (float) index;

        // size is a power of two: the mask sends index == size (phase 1.0)
        // to 0 and keeps any other out-of-cycle phase inside the table.
        const int k = index & mask;
        const int next = (k + 1) & mask;

        const float s = samples[(size_t) k] + (samples[(size_t) next] - samples[(size_t) k]) * frac;
        return (s + 1.0f) * 0.5f;
    }

    // Triangle in phase with lookupUnipolar: 0.5 rising at phase 0, 1 at 0.25.
    static float triangleUnipolar (float phase) noexcept
    {
        float p = phase + 0.75f;
        if (p > 1.0f)
            p -= 1.0f;
        return std::abs (2.0f * p - 1.0f);
    }

    int getSize() const noexcept { return size; }

    // The size entries, then a copy of the first: entries k and k + 1 are
    // always the two that an interpolation at index k reads, so a reader can
    // fetch them as one pair.
    const float* getEntries() const noexcept { return samples.data(); }
    float getEntry (int index) const noexcept { return samples[(size_t) index]; }

    static constexpr int size = 4096;
    static constexpr int mask = size - 1;

private:
    static_assert ((size & mask) == 0, "the index mask needs a power-of-two size");

    // The entries, then the copy of the first.
    std::array<float, size + 1> samples {};
};
