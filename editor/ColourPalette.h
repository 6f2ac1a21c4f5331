#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's colour record: 53 ARGB colours in a fixed order. Components
// copy the entries they paint with, so a palette is cheap to pass by value.
class ColourPalette
{
public:
    static constexpr int numEntries = 53;

    ColourPalette();

    juce::Colour& operator[] (int index) noexcept { return entries[(size_t) index]; }
    const juce::Colour& operator[] (int index) const noexcept { return entries[(size_t) index]; }

protected:
    // The see-through entries' alpha.
    static constexpr juce::uint8 halfAlpha = 0x7f;

private:
    std::array<juce::Colour, numEntries> entries;
};
