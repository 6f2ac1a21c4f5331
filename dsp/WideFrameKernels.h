#pragma once

#include "dsp/FrameKernels.h"

// The frame kernels eight frames at a time on AVX2. The engine picks them at
// run time, so the module still loads on any x86-64. They do the same float
// operations in the same order as the narrower kernels, so the output is the
// same bits whichever runs. Each renders whole groups of eight and returns
// where it stopped; the caller finishes the rest. reachesSilence: the reads
// may reach samples written before the rings were silenced, which then read
// as 0 (frames::StereoRingView).
namespace wideframes
{
// What the processor and the operating system report, as far as the kernels
// care: the CPUID words that name AVX, AVX2 and OSXSAVE, and the register
// state the operating system saves on a thread switch (XCR0, read only when
// OSXSAVE says it may be).
struct CpuReport
{
    unsigned highestLeaf = 0; // CPUID leaf 0, EAX
    unsigned leaf1Ecx = 0;    // CPUID leaf 1, ECX: AVX in bit 28, OSXSAVE in bit 27
    unsigned leaf7Ebx = 0;    // CPUID leaf 7 subleaf 0, EBX: AVX2 in bit 5
    unsigned long long xcr0 = 0;
};

// True when a machine that reports this can run the kernels below: the CPU
// has AVX2, and the operating system saves the YMM registers' upper halves
// (without that, another thread's AVX code would clobber ours).
bool canRunWideFrames (const CpuReport& report) noexcept;

// This machine's report; all zero where there is no CPUID.
CpuReport readCpuReport() noexcept;

// True when this CPU can run the kernels below: canRunWideFrames of this
// machine's report.
bool available() noexcept;

// Frames begin to end with every smoothed value constant. Advances phase by
// increment for each frame it renders. proveRanges: the frames whose ranges
// the two proofs below settle once go without the per-group checks.
template <bool useSine, bool reachesSilence = false>
int renderSteady (const frames::Pass& pass, float& phase, float increment,
                  const frames::FrameValues& values, int begin, int end, bool proveRanges = true) noexcept;

// The proofs for a steady pass, in whole groups. What they leave out goes
// through the checks, which are right everywhere; what they let in must be
// exactly what the checks would have found.
struct Span
{
    int from, to;
};

// The frames from begin, before end, whose delays no pin changes, whose ring
// reads cross neither end of the rings, and whose LFO is slow enough for a
// group's sine pairs to lie in one window, for a sweep and increment held
// constant. Whole groups from begin; from == to when there is none.
Span steadyRingSpan (const frames::Pass& pass, float increment, float sweep, int begin, int end) noexcept;

// How many of the next count frames (whole groups) have phases that run
// phase + k * move, with move the increment rounded onto phase's grid: none
// wraps, none leaves phase's binade, and the last stays under the sine
// table's last window. 0 when the next group already fails.
int provenPhases (float phase, float increment, int count, float& move) noexcept;

// Whether a group whose phases were added one by one from before (the phase
// before its first frame) to last (its last frame's) stays under the sine
// table's last window without a wrap. Inside a steadyRingSpan such a group
// needs no check either: where provenPhases stops at a power of two, the
// group across it is added up serially and still goes without the checks.
bool provenSerialGroup (float before, float last) noexcept;

// The first frames of a ramp batch that starts at frame begin and holds
// count frames with the smoothed values in ramp. Advances phase by the frames
// it renders; returns how many it rendered.
template <bool useSine, bool reachesSilence = false>
int renderRamp (const frames::Pass& pass, float& phase, const frames::RampValues& ramp,
                float rateMin, float maxDelayMs, int begin, int count) noexcept;

// The same with every smoother's values given as a run, worked out in
// registers where each group needs them.
template <bool useSine, bool reachesSilence = false>
int renderRamp (const frames::Pass& pass, float& phase, const frames::RampRuns& runs,
                float rateMin, float maxDelayMs, int begin, int count) noexcept;
} // namespace wideframes
