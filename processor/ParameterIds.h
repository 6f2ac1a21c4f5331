#pragma once

// Parameter IDs in the order the host lists them. They are also the names
// stored in saved projects, so they never change.
namespace ParameterIds
{
inline constexpr const char* shape = "shape";
inline constexpr const char* rate = "rate";
inline constexpr const char* depth = "depth";
inline constexpr const char* dryWet = "dryWet";
inline constexpr const char* volume = "volume";
} // namespace ParameterIds
