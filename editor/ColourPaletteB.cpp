#include "editor/ColourPaletteB.h"

#include <utility>

ColourPaletteB::ColourPaletteB()
{
    // Where this set departs from the default one: the orange accent in place
    // of the red, opaque shades (43..48) in place of see-through ones, and
    // some greys a step lighter or darker.
    // clang-format off
    const std::pair<int, juce::uint32> changes[] = {
        { 6, 0xffa0a0a0 },  { 8, 0xffe67300 },  { 23, 0xff2d2d2d }, { 24, 0xff555555 }, { 25, 0xff8c8c8c },
        { 28, 0xffafafaf }, { 32, 0xff323232 }, { 34, 0xff5a5a5a }, { 35, 0xffafafaf }, { 39, 0xffe67300 },
        { 43, 0xff555555 }, { 44, 0xff3c3c3c }, { 45, 0xff555555 }, { 46, 0xff555555 }, { 47, 0xff555555 },
        { 48, 0xff555555 }, { 49, 0xff2d2d2d }, { 50, 0xff2d2d2d }, { 51, 0xffcdcdcd }, { 52, 0xff555555 },
    };
    // clang-format on

    auto& e = *this;

    for (const auto& [index, argb] : changes)
        e[index] = juce::Colour (argb);

    // The see-through accent follows the accent, as in the default set.
    e[40] = e[39].withAlpha (halfAlpha);
}
