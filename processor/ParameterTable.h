#pragma once

#include "processor/ParameterIds.h"

#include <array>

// What each parameter is, written once: the parameter layout builds the
// parameters from it, the engine takes its starting values from it, and the
// render tool its options, their checks and their help. Values are in the
// parameters' own units. Hosts and saved projects depend on every field:
// changing one changes what users see.
struct ParameterInfo
{
    const char* id;
    const char* name;
    float start;
    float end;
    float skew;     // the exponent taking a value's share of the range to the normalised position; 1: linear
    float interval; // 1 for a choice, whose values the framework snaps to whole steps; 0: continuous
    float defaultValue;
    const char* unit; // what follows the number in the value's text, without the space; empty for a choice
};

namespace ParameterTable
{
// shape 0 is the sine LFO, 1 the one labelled "Square" (a triangle).
inline constexpr ParameterInfo shape { ParameterIds::shape, "Shape", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" };
// Skewed with exponent 5 so that the musically useful low rates get most of
// the travel: 10 Hz sits at a quarter of the range.
inline constexpr ParameterInfo rate { ParameterIds::rate, "Rate", 0.1f, 10000.0f, 0.2f, 0.0f, 0.1f, "Hz" };
inline constexpr ParameterInfo depth { ParameterIds::depth, "Depth", 0.0f, 100.0f, 1.0f, 0.0f, 0.0f, "%" };
inline constexpr ParameterInfo dryWet { ParameterIds::dryWet, "Dry/Wet", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%" };
inline constexpr ParameterInfo volume { ParameterIds::volume, "Volume", -12.0f, 12.0f, 1.0f, 0.0f, 0.0f, "dB" };

// In the order hosts list them, which is also their index.
inline constexpr std::array<const ParameterInfo*, 5> all { &shape, &rate, &depth, &dryWet, &volume };
} // namespace ParameterTable

// The engine's rule for Shape: the triangle from 0.5 up. The value's text and
// the selector's lit cell follow the other rule, "Sine" up to and including
// 0.5 (cellForValue in ParameterText.h: a cell's upper boundary belongs to
// it). The two can only disagree at exactly 0.5, which never reaches either:
// Shape is a choice, so the framework snaps every value to 0 or 1 first (a
// normalised 0.5 becomes 1), and what the engine reads is always one of the
// two. A host's normalised 0.5 selects the triangle, and its text then says
// "Square": the snapping is what keeps the rules in step.
constexpr bool shapeSelectsTriangle (float shape) noexcept
{
    return shape >= 0.5f;
}
