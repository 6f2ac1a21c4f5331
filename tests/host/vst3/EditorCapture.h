#pragma once

// The editor as a host's window shows it, read back pixel by pixel, and how
// two such pictures of one state compare across platforms. The editor draws
// everything but its text with the framework's own renderer, identically on
// every platform; the glyph outlines come from the platform (FreeType on
// Linux, GDI on Windows), so only the text's edges may differ.

#include <cstdint>
#include <string>
#include <utility>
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

// Where the editor writes text, in its own 1x coordinates: the header's title
// (left-aligned), and each dial's name and value (centred), with the VST3
// parameter whose title or value text the box shows (0 for the title).
struct TextBox
{
    enum class Kind
    {
        title,
        name,
        value
    };

    const char* what;
    Kind kind;
    std::uint32_t parameter;
    int x, y, width, height;
};

const std::vector<TextBox>& editorTextBoxes();

// The states both platforms draw the editor in: the defaults, and neighbours
// whose value texts differ from them by a glyph or two, so that a text box can
// be read by which picture's box it is nearest to. Each state is a list of
// normalised values set through the controller before the view opens.
struct EditorState
{
    const char* name;
    std::vector<std::pair<std::uint32_t, double>> normalised;
};

const std::vector<EditorState>& editorStates();

// A picture of one state with the texts its host gave for each box (by the
// box's what), as written beside it: PNG plus a text file of "what<TAB>text"
// lines.
struct LabelledPicture
{
    std::string state;
    Capture picture;
    std::vector<std::pair<std::string, std::string>> texts;

    std::string textOf (const std::string& what) const;
};

std::string picturePath (const std::string& folder, const std::string& platform, const std::string& state, float scale);
bool writeLabelled (const LabelledPicture& labelled, const std::string& path);
LabelledPicture readLabelled (const std::string& path, const std::string& state);

// How the Windows picture of a state compares with the Linux picture of the
// same state (the reference), read against the Linux pictures of every state
// (the candidates, the reference among them).
//
// The editor draws everything but its text with the framework's own renderer,
// identically on every platform; the glyph outlines come from the platform
// (FreeType on Linux, GDI on Windows), so only the text's edges may differ.
struct PlatformComparison
{
    // Pixels outside every text box that are not exactly equal: at the two
    // spots where the dials' arcs may differ in their last bits (see
    // EditorCapture.cpp), and anywhere else, with the first of those.
    long differingAtArcs = 0, differingOutsideText = 0;
    int firstX = -1, firstY = -1;

    struct Text
    {
        std::string what, expected; // expected: the reference's text
        // The mean over the box of each pixel's largest channel difference,
        // 0..255: two rasterisers never agree exactly.
        double meanDifference = 0;
        // How much text each picture has in the box: the sum of each pixel's
        // largest channel distance from the box's background, in units of one
        // fully inked pixel.
        double inkReference = 0, inkWindows = 0;

        // The reading, against every candidate box of the same kind (the
        // same box in another state, another dial's box) whose text differs
        // from the reference's: over the pixels where the two Linux boxes
        // differ, the Windows box's distance from the reference over its
        // distance from the candidate. The largest such ratio, and the text
        // read: the reference's while every ratio is below 1, else that of
        // the candidate it is nearer. distance: the blurred inks' summed
        // difference from the reference's box, in fully inked pixels.
        std::string read;
        double distance = 0, distanceRatio = 0;

        // Where the text sits: the glyph cores' extent in each picture,
        // right and bottom included, all -1 when the box holds none; and the
        // core pixels below each picture's baseline (a comma's tail, a
        // descender).
        struct Extent
        {
            int left = -1, top = -1, right = -1, bottom = -1;
        };

        Extent extentReference, extentWindows;
        int belowBaselineReference = 0, belowBaselineWindows = 0;
    };

    std::vector<Text> texts;
};

// All pictures of one size, drawn at the given content scale.
PlatformComparison compareAcrossPlatforms (const LabelledPicture& reference, const Capture& windows,
                                           const std::vector<LabelledPicture>& candidates, float scale);

// Every way the comparison goes past what the platforms may differ by, one
// line each; none when the Windows picture shows the reference's state.
std::vector<std::string> problemsWith (const PlatformComparison& comparison, float scale);
