#pragma once

#include <array>

// The factory presets, in the order they are listed. This table is the only
// place their values live: the VST3 preset files, the LV2 presets and the
// render tool's --preset option are all generated from it.
//
// Values are in the parameters' own units: shape 0 is the sine LFO and 1 the
// one labelled "Square" (a triangle); rate in Hz; depth and dry/wet in per
// cent; volume in dB. The pitch deviation depends on depth alone: about
// ±1.57 % of the frequency per per cent of depth with the sine LFO, so
// musical vibratos sit at a few per cent and the larger depths are effects.
//
// Every value must be one its parameter holds exactly, or a preset could not
// restore it: the skewed rate maps most decimals to a neighbouring float on
// the way through the parameter (6 Hz comes back as 5.999999 Hz), so the
// rates are picked among those that come back unchanged.
struct FactoryPreset
{
    const char* name;
    float shape;
    float rate;
    float depth;
    float dryWet;
    float volume;
};

// clang-format off
inline constexpr std::array<FactoryPreset, 8> factoryPresets {{
    { "Gentle Vocal",    0.0f,     5.5f,  0.8f, 100.0f,  0.0f },
    { "Classic Vibrato", 0.0f,     6.1f,  2.0f, 100.0f,  0.0f },
    { "Tape Wow",        0.0f,    0.81f,  0.5f, 100.0f,  0.0f },
    { "Warble",          0.0f,    11.0f,  1.5f, 100.0f,  0.0f },
    { "Leslie Fast",     1.0f,     6.5f,  1.0f,  50.0f,  0.0f },
    { "Deep Slow Sweep", 0.0f,    0.19f,  5.0f,  50.0f,  0.0f },
    { "Audio-Rate FM",   0.0f,   439.0f, 10.0f, 100.0f, -3.0f },
    { "Square Buzz",     1.0f,  1990.0f, 25.0f,  70.0f, -6.0f },
}};
// clang-format on

// The preset whose name matches, ignoring case, or nullptr.
const FactoryPreset* findFactoryPreset (const char* name) noexcept;

// A preset's value for each parameter, in the order hosts list them: what
// the preset files and the render tool's --preset give each parameter ID.
struct PresetValue
{
    const char* parameterId;
    float value;
};
std::array<PresetValue, 5> valuesOf (const FactoryPreset& preset) noexcept;
