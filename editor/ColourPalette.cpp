#include "editor/ColourPalette.h"

ColourPalette::ColourPalette()
{
    // clang-format off
    const juce::uint32 plain[numEntries] = {
        0xff2d2d2d, 0xff1e1e1e, 0xff141414, 0xff555555, 0xffd2d2d2, // 0..4
        0xffc8c8c8, 0xff8c8c8c, 0xff73e600, 0xffe60000, 0xffe6e600, // 5..9
        0xff505050, 0xff282828, 0xff373737, 0xffe67300, 0xff555555, // 10..14
        0xff646464, 0xff646464, 0xff1e1e1e, 0xffdcdcdc, 0xff555555, // 15..19
        0xff3c3c3c, 0xff555555, 0xff3c3c3c, 0xff1e1e1e, 0xff1e1e1e, // 20..24
        0xffa0a0a0, 0xff323232, 0xff1e1e1e, 0xffa0a0a0, 0xff323232, // 25..29
        0xff3c3c3c, 0xffafafaf, 0,          0xff3c3c3c, 0xff737373, // 30..34
        0,          0xff6e6e6e, 0xffdcdcdc, 0xff555555, 0,          // 35..39
        0,          0xffcdcdcd, 0xffafafaf, 0,          0,          // 40..44
        0,          0,          0,          0,          0xff1e1e1e, // 45..49
        0xff505050, 0xffc8c8c8, 0xff646464                          // 50..52
    };
    // clang-format on

    for (int i = 0; i < numEntries; ++i)
        entries[(size_t) i] = juce::Colour (plain[i]);

    // Some entries are shades of others: the accent red (8) doubles as the
    // dial's value arc, and 43..48 are see-through versions of the dial colours.
    auto& e = *this;
    e[32] = e[25];
    e[35] = e[27];
    e[39] = e[8];
    e[40] = e[8].withAlpha (halfAlpha);

    for (int i = 0; i < 6; ++i)
        e[43 + i] = e[37 + i].withAlpha (halfAlpha);
}
