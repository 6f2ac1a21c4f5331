#include "editor/ColourPaletteB.h"

ColourPaletteB::ColourPaletteB()
{
    // Entries 15, 16, 21 and 22 keep their default values, and 40 is worked
    // out below; 0 marks them here.
    // clang-format off
    const juce::uint32 values[numEntries] = {
        0xff2d2d2d, 0xff1e1e1e, 0xff141414, 0xff555555, 0xffd2d2d2, // 0..4
        0xffc8c8c8, 0xffa0a0a0, 0xff73e600, 0xffe67300, 0xffe6e600, // 5..9
        0xff505050, 0xff282828, 0xff373737, 0xffe67300, 0xff555555, // 10..14
        0,          0,          0xff1e1e1e, 0xffdcdcdc, 0xff555555, // 15..19
        0xff3c3c3c, 0,          0,          0xff2d2d2d, 0xff555555, // 20..24
        0xff8c8c8c, 0xff323232, 0xff1e1e1e, 0xffafafaf, 0xff323232, // 25..29
        0xff3c3c3c, 0xffafafaf, 0xff323232, 0xff3c3c3c, 0xff5a5a5a, // 30..34
        0xffafafaf, 0xff6e6e6e, 0xffdcdcdc, 0xff555555, 0xffe67300, // 35..39
        0,          0xffcdcdcd, 0xffafafaf, 0xff555555, 0xff3c3c3c, // 40..44
        0xff555555, 0xff555555, 0xff555555, 0xff555555, 0xff2d2d2d, // 45..49
        0xff2d2d2d, 0xffcdcdcd, 0xff555555                          // 50..52
    };
    // clang-format on

    assign (values);

    auto& e = *this;
    e[40] = e[39].withAlpha (halfAlpha);
}
