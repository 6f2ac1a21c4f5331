#pragma once

#include "processor/FrameKernels.h"

// The frame kernels eight frames at a time on AVX2. The engine picks them at
// run time, so the module still loads on any x86-64. They do the same float
// operations in the same order as the narrower kernels, so the output is the
// same bits whichever runs. Each renders whole groups of eight and returns
// where it stopped; the caller finishes the rest.
namespace wideframes
{
// True when this CPU can run the kernels below.
bool available() noexcept;

// Frames begin to end with every smoothed value constant. Advances phase by
// increment for each frame it renders.
template <bool useSine>
int renderSteady (const frames::Pass& pass, float& phase, float increment,
                  const frames::FrameValues& values, int begin, int end) noexcept;

// The first frames of a ramp batch that starts at frame begin and holds
// count frames with the smoothed values in ramp. Advances phase by the frames
// it renders; returns how many it rendered.
template <bool useSine>
int renderRamp (const frames::Pass& pass, float& phase, const frames::RampValues& ramp,
                float rateMin, float maxDelayMs, int begin, int count) noexcept;

// The same with every smoother's values given as a run, worked out in
// registers where each group needs them.
template <bool useSine>
int renderRamp (const frames::Pass& pass, float& phase, const frames::RampRuns& runs,
                float rateMin, float maxDelayMs, int begin, int count) noexcept;
} // namespace wideframes
