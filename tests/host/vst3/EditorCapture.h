#pragma once

// The editor as a host's window shows it, read back pixel by pixel, and how
// two such pictures of one state compare across platforms. The editor draws
// everything but its text with the framework's own renderer, identically on
// every platform; the glyph outlines come from the platform (FreeType on
// Linux, GDI on Windows), so only the text's edges may differ.

#include <cstdint>
#include <string>
#include <vector>

struct Capture
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, rows from the top

    std::uint32_t at (int x, int y) const { return pixels[(std::size_t) (y * width + x)]; }
    bool empty() const { return pixels.empty(); }
};

// 8-bit RGB PNG files; false / an empty capture when the file cannot be
// written or read.
bool writePng (const Capture& capture, const std::string& path);
Capture readPng (const std::string& path);

// "1", "1.5", "2": how file names spell a content scale.
std::string scaleName (float scale);

// Where the editor writes text, in its own 1x coordinates.
struct TextBox
{
    const char* what;
    int x, y, width, height;
};

const std::vector<TextBox>& editorTextBoxes();

struct PlatformComparison
{
    // Pixels outside every text box that are not exactly equal, and the
    // first of them.
    long differingOutsideText = 0;
    int firstX = -1, firstY = -1;

    struct Text
    {
        std::string what;
        // The mean over the box of each pixel's largest channel difference,
        // 0..255.
        double meanDifference = 0;
        // How much text each picture has in the box: the sum of each pixel's
        // largest channel distance from the box's background, in units of one
        // fully inked pixel.
        double inkA = 0, inkB = 0;

        // The smallest rectangle holding each picture's glyph cores (pixels
        // at least a third of the way from the background to the ink),
        // right and bottom included; all -1 when the box holds none.
        struct Extent
        {
            int left = -1, top = -1, right = -1, bottom = -1;
        };

        Extent extentA, extentB;
    };

    std::vector<Text> texts;
};

// Both captures are of one size, drawn at the given content scale.
PlatformComparison compareAcrossPlatforms (const Capture& a, const Capture& b, float scale);
