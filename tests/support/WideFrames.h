#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The eight-frame (AVX2) cases run where the CPU has AVX2 and are skipped
// where it has not. The test scripts set VELTRANO_EXPECT_AVX2=1 when the
// kernel lists avx2 among the CPU's flags, so that a case skipped there (the
// kernels' own detection broken, say) fails instead of passing unseen.
//
// Call it from the test body and skip there: GTEST_SKIP only leaves the
// function it is written in.
//     if (wide && lacksWideFrames (VibratoEngine::cpuHasWideFrames()))
//         GTEST_SKIP() << "this CPU has no AVX2";
inline bool lacksWideFrames (bool kernelsFindThem)
{
    if (kernelsFindThem)
        return false;
    if (const char* expected = std::getenv ("VELTRANO_EXPECT_AVX2"); expected != nullptr && std::strcmp (expected, "1") == 0)
        ADD_FAILURE() << "the CPU lists avx2 (VELTRANO_EXPECT_AVX2=1), yet the kernels find no AVX2";
    return true;
}
