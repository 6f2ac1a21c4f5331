#pragma once

#include <array>
#include <cmath>

// One cycle of a sine, read with linear interpolation, so the LFO costs a
// table read instead of a sine call per sample. The reading (and the triangle
// the other shape uses) is the frame arithmetic's lfoAt (FrameArithmetic.h).
class MyWavetable
{
public:
    MyWavetable();

    // The one table every engine in the process reads: the same entries for
    // every instance, built once, on first use, thread-safely.
    static const MyWavetable& sine();

    void fillWithSine();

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
