#pragma once

#include "dsp/VibratoEngine.h"

#include "support/ReferenceVibrato.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// The one way the engine suites run the engine against the reference.

// The reference's parameter set as the engine takes it.
inline VibratoParameters toEngine (const reference::Parameters& p)
{
    VibratoParameters v;
    v.shape = p.shape;
    v.rateHz = p.rate;
    v.depthPercent = p.depth;
    v.dryWetPercent = p.dryWet;
    v.volumeDb = p.volume;
    return v;
}

// A stereo signal held as two channels.
struct Stereo
{
    std::vector<float> left, right;

    static Stereo noise (size_t length, uint32_t seed)
    {
        return { testsignals::noise (length, seed), testsignals::noise (length, seed + 1000) };
    }

    static Stereo constant (size_t length, float value)
    {
        return { std::vector<float> (length, value), std::vector<float> (length, value) };
    }
};

// Index of the first sample where the two differ bitwise, or -1.
inline long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
}

using Schedule = std::function<reference::Parameters (size_t blockIndex)>;

// Runs the engine and the reference side by side over the same blocks.
struct SideBySide
{
    double sampleRate;
    std::unique_ptr<VibratoEngine> engine;
    std::unique_ptr<reference::Vibrato> ref;
    // The first block after which the two LFO phases differed, or -1.
    long firstPhaseDifference = -1;

    explicit SideBySide (double rate, int referenceRing = 1000000, bool wideFrames = true)
        : SideBySide (rate, referenceRing, VibratoEngine::SpeedPaths { wideFrames })
    {
    }

    SideBySide (double rate, int referenceRing, VibratoEngine::SpeedPaths paths)
        : sampleRate (rate),
          engine (std::make_unique<VibratoEngine> (0.1f, paths)),
          ref (std::make_unique<reference::Vibrato> (referenceRing))
    {
        engine->prepare (rate);
        ref->prepare (rate);
    }

    void run (Stereo& viaEngine, Stereo& viaReference, const std::vector<int>& blocks, const Schedule& schedule)
    {
        size_t pos = 0;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto p = schedule (b);
            const int n = blocks[b];
            engine->process (viaEngine.left.data() + pos, viaEngine.right.data() + pos, n, toEngine (p));
            ref->process (viaReference.left.data() + pos, viaReference.right.data() + pos, n, p);
            pos += (size_t) n;
            if (firstPhaseDifference < 0 && engine->getLfoPhase() != ref->getPhase())
                firstPhaseDifference = (long) b;
        }
        EXPECT_FALSE (ref->leftTheRing()) << "the reference itself left its ring; the comparison means nothing";
    }
};

inline void expectBitExact (const Stereo& engineOut, const Stereo& referenceOut)
{
    EXPECT_EQ (firstDifference (engineOut.left, referenceOut.left), -1) << "left channel";
    EXPECT_EQ (firstDifference (engineOut.right, referenceOut.right), -1) << "right channel";
}
