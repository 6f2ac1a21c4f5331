// The ring and the sine table each keep a copy of their first entry after the
// last, so that the two samples an interpolation reads are always adjacent in
// memory. The vector kernels read them as one pair; if the copy goes stale,
// reads across the ring's end pick up an old sample.

#include "dsp/MyDelayLine.h"
#include "dsp/FrameKernels.h"
#include "dsp/MyWavetable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<float> ramp (int count, float first)
{
    std::vector<float> values ((size_t) count);
    for (int i = 0; i < count; ++i)
        values[(size_t) i] = first + (float) i;
    return values;
}

// The sample written delayInSamples before sample sampleIndex of the block
// just written (numSamples long), read as the engine's kernels read it: the
// ring seen as VibratoEngine::passOver sees it, the older sample's index from
// olderIndex, then read with samples from before a silence masked, fully wet
// at unity gain.
float kernelRead (const MyDelayLine& line, int sampleIndex, float delayInSamples, int numSamples)
{
    using Arithmetic = frames::FrameArithmetic<frames::ScalarLanes>;
    const int length = line.getLength(), writePosition = line.getWritePosition();
    const frames::StereoRingView rings { line.getSamples(), line.getSamples(), length, writePosition - numSamples,
                                         (writePosition > 0 ? writePosition : length) - 1, line.getWritten() };
    std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);
    const frames::Pass pass { MyWavetable::sine(), rings, 48000.0f, (float) length, left.data(), right.data() };

    const int whole = (int) delayInSamples;
    frames::FrameReads<frames::ScalarLanes> reads;
    reads.index[0] = Arithmetic::olderIndex (rings, sampleIndex, whole);
    reads.frac[0] = delayInSamples - (float) whole;
    Arithmetic::read<true> (pass, reads, frames::FrameValues { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f }, sampleIndex);
    return left[(size_t) sampleIndex];
}

void expectWrapCopyCurrent (const MyDelayLine& line)
{
    const float* samples = line.getSamples();
    EXPECT_EQ (samples[line.getLength()], samples[0]) << "write position " << line.getWritePosition();
}

TEST (MyDelayLine, WrapCopyFollowsTheFirstSampleThroughEveryWrite)
{
    // Blocks that end just before, exactly on and just past the ring's end,
    // and one longer than the ring.
    MyDelayLine line (8);
    float next = 1.0f;
    for (int blockSize : { 3, 4, 1, 7, 8, 9, 2, 20 })
    {
        const auto block = ramp (blockSize, next);
        next += (float) blockSize;
        line.writeBlock (block.data(), blockSize);
        expectWrapCopyCurrent (line);
    }
}

TEST (MyDelayLine, ReadAcrossTheEndInterpolatesTheLastAndFirstSamples)
{
    MyDelayLine line (8);
    const auto block = ramp (9, 10.0f); // 10 ... 18: index 0 is overwritten by 18
    line.writeBlock (block.data(), 9);

    // The block's last sample at a quarter sample's delay lies between 18
    // (at index 0) and 17 (at index 7, the ring's end).
    EXPECT_EQ (kernelRead (line, 8, 0.25f, 9), 17.75f);
    EXPECT_EQ (line.getSamples()[7], 17.0f);
    EXPECT_EQ (line.getSamples()[8], 18.0f);
}

// Every read the ring allows, for a block of numSamples just written: sample
// index i of the block at whole and half-sample delays back to the ring's
// length.
std::vector<float> everyRead (const MyDelayLine& line, int numSamples)
{
    std::vector<float> reads;
    for (int i = 0; i < numSamples; ++i)
        for (float delay = 0.0f; (float) numSamples + delay + 1.0f <= (float) line.getLength(); delay += 0.5f)
            reads.push_back (kernelRead (line, i, delay, numSamples));
    return reads;
}

TEST (MyDelayLine, ResizingGivesASilentRingOfTheNewLengthWritingFromItsStart)
{
    // Longer and shorter than before, and the same length again: nothing
    // written before is heard, whatever the memory still holds, and a ring
    // long enough keeps its memory.
    MyDelayLine line (4);
    for (int length : { 7, 3, 3, 9 })
    {
        const auto block = ramp (6, 1.0f);
        line.writeBlock (block.data(), 6);

        const float* before = line.getSamples();
        const int capacity = std::max (length, line.getCapacity());
        const bool fits = length <= line.getCapacity();
        line.resize (length);
        ASSERT_EQ (line.getLength(), length);
        EXPECT_EQ (line.getWritePosition(), 0);
        EXPECT_EQ (line.getCapacity(), capacity);
        if (fits)
            EXPECT_EQ (line.getSamples(), before) << length;

        // One sample in: every read but the newest sample's is silence.
        const float one = 100.0f;
        line.writeBlock (&one, 1);
        EXPECT_EQ (kernelRead (line, 0, 0.0f, 1), one);
        for (float delay = 0.5f; delay + 2.0f <= (float) length; delay += 0.5f)
            EXPECT_EQ (kernelRead (line, 0, delay, 1), delay < 1.0f ? one * (1.0f - delay) : 0.0f) << delay;

        const auto more = ramp (length + 2, 7.0f); // wraps onto the start again
        line.writeBlock (more.data(), length + 2);
        expectWrapCopyCurrent (line);
        EXPECT_EQ (line.getSamples()[0], 7.0f + (float) (length - 1));
    }
}

TEST (MyDelayLine, SilenceReadsAsAClearedRingUntilRewritten)
{
    // After a silence the ring reads as one cleared in place would, at every
    // delay, while the new audio fills it back to full: blocks that end
    // short of, on and across the ring's end.
    constexpr int length = 11;
    MyDelayLine line (length), cleared (length);
    const auto history = ramp (25, 50.0f);
    line.writeBlock (history.data(), 25);

    line.silence();
    EXPECT_EQ (line.getWritten(), 0);
    float next = 1.0f;
    for (int blockSize : { 1, 3, 4, 2, 5 })
    {
        const auto block = ramp (blockSize, next);
        next += (float) blockSize;
        line.writeBlock (block.data(), blockSize);
        cleared.writeBlock (block.data(), blockSize);
        EXPECT_EQ (everyRead (line, blockSize), everyRead (cleared, blockSize)) << "after " << next - 1.0f;
    }
    EXPECT_EQ (line.getWritten(), length);
}

TEST (MyWavetable, EntryAfterTheLastRepeatsTheFirst)
{
    const MyWavetable& table = MyWavetable::sine();
    EXPECT_EQ (table.getEntries()[MyWavetable::size], table.getEntries()[0]);

    // Just below phase 1 the lookup interpolates between the last entry and
    // the first.
    const float last = table.getEntry (MyWavetable::mask);
    const float phase = ((float) MyWavetable::mask + 0.5f) / (float) MyWavetable::size;
    EXPECT_EQ ((frames::FrameArithmetic<frames::ScalarLanes>::lfoAt<true> (table, phase)),
               ((last + (table.getEntry (0) - last) * 0.5f) + 1.0f) * 0.5f);
}
} // namespace
