#include "processor/WideFrameLanes.h"

// The kernels themselves are in WideSteadyKernels.cpp and
// WideRampKernels.cpp, on the lanes of WideFrameLanes.h and the group
// rendering of WideFrameGroups.h.

#if VELTRANO_WIDE_FRAMES

namespace wideframes
{
bool available() noexcept
{
    // The check covers the operating system's support too (saved AVX state).
    // Initialising first makes it safe even from a static constructor.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
} // namespace wideframes

#else

namespace wideframes
{
bool available() noexcept { return false; }
} // namespace wideframes

#endif
