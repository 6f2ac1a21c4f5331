/*
 * Stores captures as RGB PNG files, loads them back, and measures how two captures of one editor
 * state differ. The comparison turns the 1x table of text boxes into pixel boxes at the given
 * scale and splits the picture with them. Outside the boxes it counts each unequal pixel; inside
 * them it gathers figures that tolerate small shifts: mean difference, amount of ink and extent of
 * the glyphs. It passes no judgement itself, so what counts as too different is left to the
 * caller.
 */
#include "EditorCapture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

bool writePng (const Capture& capture, const std::string& path)
{
    auto* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);

    // libpng reports an error by jumping back to this point with a nonzero value, so the branch
    // does the cleaning up for the calls below. A capture without width or height ends here too,
    // as libpng rejects such a header; the file, already created by fopen, stays behind empty.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (file);
        return false;
    }

    png_init_io (png, file);
    png_set_IHDR (png, info, (png_uint_32) capture.width, (png_uint_32) capture.height, 8, PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);

    std::vector<png_byte> row ((std::size_t) capture.width * 3);
    for (int y = 0; y < capture.height; ++y)
    {
        for (int x = 0; x < capture.width; ++x)
        {
            const auto pixel = capture.at (x, y);
            // Each cast keeps the low eight bits of the shifted value: 0xe67300 becomes the bytes
            // e6, 73, 00.
            row[(std::size_t) x * 3] = (png_byte) (pixel >> 16);
            row[(std::size_t) x * 3 + 1] = (png_byte) (pixel >> 8);
            row[(std::size_t) x * 3 + 2] = (png_byte) pixel;
        }
        png_write_row (png, row.data());
    }

    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
    return std::fclose (file) == 0;
}

Capture readPng (const std::string& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_file (&image, path.c_str()))
        return {};

    // The order matters: opening the file fills in the width and height, and the size computed
    // next depends on both of them and on this format, three bytes to a pixel. libpng converts
    // files stored in another colour layout to it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes (PNG_IMAGE_SIZE (image));

    // A row stride of 0 means rows packed without padding, top row first, which lets the loop
    // below walk the bytes in threes.
    if (! png_image_finish_read (&image, nullptr, bytes.data(), 0, nullptr))
        return {};

    Capture capture;
    capture.width = (int) image.width;
    capture.height = (int) image.height;
    capture.pixels.reserve ((std::size_t) capture.width * (std::size_t) capture.height);

    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        capture.pixels.push_back (((std::uint32_t) bytes[i] << 16) | ((std::uint32_t) bytes[i + 1] << 8) | bytes[i + 2]);

    return capture;
}

std::string scaleName (float scale)
{
    // %g keeps six significant digits and drops trailing zeros, so the longest float, such as
    // -1.17549e-38, needs 13 characters with its terminator.
    char name[16];
    std::snprintf (name, sizeof name, "%g", (double) scale);
    return name;
}

// Built on the first call and then shared. The order is that of the comparison's texts, which take
// their names from here by index.
const std::vector<TextBox>& editorTextBoxes()
{
    // The header's title, and each dial's name above it and value below it.
    // A dial is 50 wide and its name row 11 high from the dial's top; the
    // values of all four share one row lower down.
    static const std::vector<TextBox> boxes {
        { "title", 1, 0, 150, 25 },
        { "Rate name", 76, 37, 50, 11 },
        { "Rate value", 76, 92, 50, 11 },
        { "Depth name", 138, 37, 50, 11 },
        { "Depth value", 138, 92, 50, 11 },
        { "Dry/Wet name", 207, 43, 50, 11 },
        { "Dry/Wet value", 207, 92, 50, 11 },
        { "Volume name", 276, 43, 50, 11 },
        { "Volume value", 276, 92, 50, 11 },
    };
    return boxes;
}

namespace
{
// The largest difference in any one of the three channels, not their sum: 0xe67300 against
// 0xe07310 differs by 6, 0 and 16, which gives 16.
int channelDistance (std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        largest = std::max (largest, std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)));
    return largest;
}

struct PixelBox
{
    int left, top, right, bottom; // right and bottom excluded

    bool contains (int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A text box at the given scale with a margin of two 1x pixels: each platform
// puts the baseline where its own font metrics say (Windows a pixel higher)
// and shades the glyphs' edges its own way.
PixelBox scaled (const TextBox& box, float scale, int width, int height)
{
    constexpr int margin = 2;
    // Rounding goes outward so that a partly covered pixel still belongs to the box, and the
    // picture's edges clip the result. "Rate name" at 1.5 covers x from 74 * 1.5 = 111 to 128 *
    // 1.5 = 192 and y from 35 * 1.5 = 52.5, taken as 52, to 50 * 1.5 = 75.
    return { std::max (0, (int) std::floor ((float) (box.x - margin) * scale)),
             std::max (0, (int) std::floor ((float) (box.y - margin) * scale)),
             std::min (width, (int) std::ceil ((float) (box.x + box.width + margin) * scale)),
             std::min (height, (int) std::ceil ((float) (box.y + box.height + margin) * scale)) };
}
} // namespace

// Boxes and loops take their bounds from the first capture alone and read the second at the same
// coordinates, hence the demand for one size.
PlatformComparison compareAcrossPlatforms (const Capture& a, const Capture& b, float scale)
{
    PlatformComparison result;

    std::vector<PixelBox> boxes;
    for (const auto& box : editorTextBoxes())
        boxes.push_back (scaled (box, scale, a.width, a.height));

    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            if (std::any_of (boxes.begin(), boxes.end(), [x, y] (const PixelBox& box) { return box.contains (x, y); }))
                continue;

            // The count is tested before it goes up, so only the first unequal pixel stores its
            // position: the topmost one, and the leftmost in that row.
            if (a.at (x, y) != b.at (x, y) && result.differingOutsideText++ == 0)
            {
                result.firstX = x;
                result.firstY = y;
            }
        }

    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        const auto& box = boxes[i];

        // The background is the colour most of the box has in the first picture.
        std::map<std::uint32_t, int> counts;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                ++counts[a.at (x, y)];
        // Compares the counts, not the colours. On a tie the lowest colour value wins, because the
        // map is sorted by colour and max_element keeps the first maximum.
        const auto background = std::max_element (counts.begin(), counts.end(), [] (const auto& p, const auto& q) {
                                    return p.second < q.second;
                                })->first;

        PlatformComparison::Text text { editorTextBoxes()[i].what };
        long difference = 0, area = 0;

        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x, ++area)
            {
                difference += channelDistance (a.at (x, y), b.at (x, y));
                // Both pictures are measured against the first one's background. Pixels at
                // distances 255 and 51 add up to 1.2 of ink. A glyph moved by a pixel within the
                // box raises the difference but leaves its ink the same, so the two figures tell
                // displacement from a change in weight.
                text.inkA += channelDistance (a.at (x, y), background) / 255.0;
                text.inkB += channelDistance (b.at (x, y), background) / 255.0;
            }

        // Takes two passes, since the threshold is relative to the strongest pixel of the same
        // picture and that must be known first.
        const auto extentOf = [&] (const Capture& c) {
            PlatformComparison::Text::Extent e;
            int strongest = 0;
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    strongest = std::max (strongest, channelDistance (c.at (x, y), background));

            // With a strongest distance of 200, a distance of 67 counts (3 * 67 = 201) and 66 does
            // not (198). Without the test for zero, a blank box would count every pixel as glyph.
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    if (strongest > 0 && 3 * channelDistance (c.at (x, y), background) >= strongest)
                    {
                        // -1 stands for "none yet". Left and top must test for it, as std::min
                        // would hold on to it; for right and bottom std::max replaces it unaided.
                        e.left = e.left < 0 ? x : std::min (e.left, x);
                        e.right = std::max (e.right, x);
                        e.top = e.top < 0 ? y : std::min (e.top, y);
                        e.bottom = std::max (e.bottom, y);
                    }
            return e;
        };
        text.extentA = extentOf (a);
        text.extentB = extentOf (b);

        text.meanDifference = area > 0 ? (double) difference / (double) area : 0.0;
        result.texts.push_back (text);
    }

    return result;
}
