// Whether the engine runs the eight-frame kernels is decided from what the
// CPU and the operating system report. The decision is checked here for
// machines this one is not, and the real reading against the system's list
// of CPU flags.

#include "dsp/VibratoEngine.h"
#include "dsp/WideFrameKernels.h"
#include "support/WideFrames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace
{
constexpr unsigned avx = 1u << 28, osxsave = 1u << 27, avx2 = 1u << 5;
constexpr unsigned long long sseState = 0x2, ymmState = 0x4, x87State = 0x1;

struct ReportCase
{
    const char* name;
    wideframes::CpuReport report;
    bool canRun;
};

void PrintTo (const ReportCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const ReportCase reportCases[] = {
    { "avx2AndTheOsSavesYmm",          { 0xd, avx | osxsave, avx2, x87State | sseState | ymmState }, true },
    { "noAvx2",                        { 0xd, avx | osxsave, 0,    x87State | sseState | ymmState }, false },
    { "avxButNoAvx2",                  { 0xd, avx | osxsave, ~avx2, x87State | sseState | ymmState }, false },
    // A processor with AVX2 under an operating system that does not save the
    // upper halves of the YMM registers on a thread switch.
    { "avx2ButTheOsSavesNoYmm",        { 0xd, avx | osxsave, avx2, x87State | sseState }, false },
    { "avx2ButTheOsSavesOnlyYmm",      { 0xd, avx | osxsave, avx2, ymmState }, false },
    // Without OSXSAVE the register cannot be read, whatever it would hold.
    { "avx2WithoutOsxsave",            { 0xd, avx, avx2, x87State | sseState | ymmState }, false },
    // AVX2 set while AVX itself is not: a hypervisor that hides AVX.
    { "avx2ButAvxHidden",              { 0xd, osxsave, avx2, x87State | sseState | ymmState }, false },
    // Leaf 7 lies beyond the highest leaf: its words mean nothing.
    { "leaf7NotImplemented",           { 0x6, avx | osxsave, avx2, x87State | sseState | ymmState }, false },
    { "noCpuid",                       { 0, 0, 0, 0 }, false },
    { "everythingElseSetAsWell",       { 0xffffffffu, ~0u, ~0u, ~0ull }, true },
};
// clang-format on

class WideFramesDecision : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P (WideFramesDecision, FollowsTheCpuAndTheOperatingSystem)
{
    EXPECT_EQ (wideframes::canRunWideFrames (GetParam().report), GetParam().canRun);
}

INSTANTIATE_TEST_SUITE_P (Reports, WideFramesDecision, ::testing::ValuesIn (reportCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (WideFramesOnThisMachine, ReadsAvx2OnlyFromTheFlagsLines)
{
    EXPECT_TRUE (widecpu::flagsListAvx2 ("processor\t: 0\nflags\t\t: fpu sse2 avx avx2 bmi2\n"));
    EXPECT_FALSE (widecpu::flagsListAvx2 ("flags\t\t: fpu sse2 avx avx2_vnni\n"));
    EXPECT_FALSE (widecpu::flagsListAvx2 ("model name\t: avx2 inside\nflags\t\t: fpu sse2\n"));
    EXPECT_FALSE (widecpu::flagsListAvx2 (""));
}

// The kernels' reading against the system's own list of CPU flags (under
// Wine as well: Wine runs the CPU's own instructions, so a Windows build must
// find what the Linux kernel found).
TEST (WideFramesOnThisMachine, AreChosenWhereTheCpuHasAvx2)
{
    const auto expected = widecpu::expectation();
    ASSERT_NE (expected, widecpu::Expectation::unknown)
        << "no list of CPU flags to read: set VELTRANO_EXPECT_AVX2 to 1 or 0 for this machine";
    if (expected == widecpu::Expectation::noAvx2)
    {
        EXPECT_FALSE (wideframes::available()) << "the kernels found AVX2 where " << widecpu::source() << " has none";
        GTEST_SKIP() << widecpu::source() << " names no avx2";
    }

    const auto report = wideframes::readCpuReport();
    EXPECT_TRUE (wideframes::canRunWideFrames (report))
        << std::hex << "highest leaf " << report.highestLeaf << ", leaf 1 ECX " << report.leaf1Ecx << ", leaf 7 EBX "
        << report.leaf7Ebx << ", XCR0 " << report.xcr0;
    EXPECT_TRUE (wideframes::available());
    EXPECT_TRUE (VibratoEngine (0.1f, true).usesWideFrames());
    EXPECT_FALSE (VibratoEngine (0.1f, false).usesWideFrames()) << "an engine told to keep to the narrow kernels";
}
} // namespace
