#pragma once

// How many frames the engine and its kernels take at a time. Changing one
// changes only the speed, never the output: every path does the same float
// operations in the same order whatever its batch. Raise one, run the
// reference comparisons and the benchmarks.
namespace frames
{
// Frames per batch while a smoother ramps. The engine takes a whole batch's
// smoothed values, or their runs, before rendering any of its frames, so the
// values and the rate divisions are worked out as vector operations.
constexpr int rampBatch = 128;

// Frames whose phases the narrow kernels run ahead at once on the
// constant-value path.
constexpr int steadyBatch = 64;

// Frames the wide kernels render as one group: one AVX2 register of floats.
constexpr int groupLength = 8;

// Groups a wide kernel takes through each step of a pass (phases, then
// positions, then ring reads and mix), so that many groups' work overlaps.
constexpr int groupsPerPass = 8;
} // namespace frames
