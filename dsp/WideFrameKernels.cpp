#include "dsp/WideFrameLanes.h"

#if VELTRANO_WIDE_FRAMES
#include <cpuid.h>
#endif

// The kernels themselves are in WideSteadyKernels.cpp and
// WideRampKernels.cpp, on the lanes of WideFrameLanes.h and the group
// rendering of WideFrameGroups.h.

namespace wideframes
{
namespace
{
constexpr unsigned avxBit = 1u << 28;
constexpr unsigned osxsaveBit = 1u << 27;
constexpr unsigned avx2Bit = 1u << 5;
// XCR0: the SSE (XMM) and AVX (upper YMM) state components.
constexpr unsigned long long xmmAndYmmState = 0x6;
} // namespace

bool canRunWideFrames (const CpuReport& report) noexcept
{
    // Leaf 7 words above the highest leaf are whatever the CPU returns for
    // its highest leaf, not AVX2's bit.
    if (report.highestLeaf < 7)
        return false;
    const bool cpuHasThem = (report.leaf1Ecx & avxBit) != 0 && (report.leaf7Ebx & avx2Bit) != 0;
    const bool osSavesThem = (report.leaf1Ecx & osxsaveBit) != 0 && (report.xcr0 & xmmAndYmmState) == xmmAndYmmState;
    return cpuHasThem && osSavesThem;
}

#if VELTRANO_WIDE_FRAMES

CpuReport readCpuReport() noexcept
{
    CpuReport report;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    report.highestLeaf = __get_cpuid_max (0, nullptr);
    if (report.highestLeaf >= 1 && __get_cpuid (1, &eax, &ebx, &ecx, &edx))
        report.leaf1Ecx = ecx;
    if (report.highestLeaf >= 7 && __get_cpuid_count (7, 0, &eax, &ebx, &ecx, &edx))
        report.leaf7Ebx = ebx;
    if ((report.leaf1Ecx & osxsaveBit) != 0)
    {
        // XGETBV by its opcode: no target option needed for this one file.
        unsigned low = 0, high = 0;
        __asm__ volatile("xgetbv"
                         : "=a"(low), "=d"(high)
                         : "c"(0));
        report.xcr0 = ((unsigned long long) high << 32) | low;
    }
    return report;
}

#else

CpuReport readCpuReport() noexcept
{
    return {};
}

#endif

bool available() noexcept
{
    return canRunWideFrames (readCpuReport());
}
} // namespace wideframes
