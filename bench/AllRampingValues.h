#pragma once

// The ramping cases alternate every block between their own values and these,
// so all four smoothers keep ramping: rate and depth (0.1 s ramps) never
// finish, dry/wet and volume (0.01 s) restart each block. The engine and
// processBlock benches share them so that their figures stay comparable.
namespace allramping
{
constexpr float rateFactor = 1.5f;
constexpr float depthFactor = 0.5f;
constexpr float dryWetPercent = 60.0f;
constexpr float volumeDb = -3.0f;
} // namespace allramping
