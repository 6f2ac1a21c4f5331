#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// The eight-frame (AVX2) cases run where the CPU has AVX2 and are skipped
// where it has not. Whether this machine has it is read apart from the
// kernels' own detection (which is what the cases test): from the operating
// system's list of CPU flags, the Linux kernel's /proc/cpuinfo, which a
// Windows build under Wine reads through Wine's drive Z:. A machine whose
// list names avx2 fails a skipped case instead of passing it unseen, under a
// plain ctest as under the test scripts.
//
// VELTRANO_EXPECT_AVX2=1 or 0 overrides the reading, for a system without
// such a list (Windows itself).
namespace widecpu
{
enum class Expectation
{
    avx2,
    noAvx2,
    unknown
};

// Whether a /proc/cpuinfo text lists avx2 among the flags of its processors.
inline bool flagsListAvx2 (const std::string& cpuinfo)
{
    std::istringstream lines (cpuinfo);
    for (std::string line; std::getline (lines, line);)
    {
        if (line.rfind ("flags", 0) != 0)
            continue;
        std::istringstream words (line.substr (line.find (':') + 1));
        for (std::string word; words >> word;)
            if (word == "avx2")
                return true;
    }
    return false;
}

inline Expectation expectation()
{
    if (const char* given = std::getenv ("VELTRANO_EXPECT_AVX2"); given != nullptr && *given != '\0')
        return std::strcmp (given, "1") == 0 ? Expectation::avx2 : Expectation::noAvx2;

#if defined(_WIN32)
    const char* cpuinfoPath = "Z:\\proc\\cpuinfo";
#else
    const char* cpuinfoPath = "/proc/cpuinfo";
#endif
    std::ifstream file (cpuinfoPath);
    if (! file)
        return Expectation::unknown;
    std::stringstream text;
    text << file.rdbuf();
    return flagsListAvx2 (text.str()) ? Expectation::avx2 : Expectation::noAvx2;
}

inline const char* source()
{
    return std::getenv ("VELTRANO_EXPECT_AVX2") != nullptr ? "VELTRANO_EXPECT_AVX2" : "the system's list of CPU flags";
}
} // namespace widecpu

// Call it from the test body and skip there: GTEST_SKIP only leaves the
// function it is written in.
//     if (wide && lacksWideFrames (VibratoEngine::cpuHasWideFrames()))
//         GTEST_SKIP() << "this CPU has no AVX2";
inline bool lacksWideFrames (bool kernelsFindThem)
{
    if (kernelsFindThem)
        return false;
    if (widecpu::expectation() == widecpu::Expectation::avx2)
        ADD_FAILURE() << "the CPU lists avx2 (" << widecpu::source() << "), yet the kernels find no AVX2";
    return true;
}
