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

const std::vector<TextBox>& editorTextBoxes()
{
    // A dial is 50 wide and its name row 11 high from the dial's top; the
    // values of all four share one row lower down.
    using Kind = TextBox::Kind;
    constexpr std::uint32_t rate = 3493088, depth = 95472323, dryWet = 824404411, volume = 1336600346;
    static const std::vector<TextBox> boxes {
        { "title", Kind::title, 0, 1, 0, 150, 25 },
        { "Rate name", Kind::name, rate, 76, 37, 50, 11 },
        { "Rate value", Kind::value, rate, 76, 92, 50, 11 },
        { "Depth name", Kind::name, depth, 138, 37, 50, 11 },
        { "Depth value", Kind::value, depth, 138, 92, 50, 11 },
        { "Dry/Wet name", Kind::name, dryWet, 207, 43, 50, 11 },
        { "Dry/Wet value", Kind::value, dryWet, 207, 92, 50, 11 },
        { "Volume name", Kind::name, volume, 276, 43, 50, 11 },
        { "Volume value", Kind::value, volume, 276, 92, 50, 11 },
    };
    return boxes;
}

const std::vector<EditorState>& editorStates()
{
    constexpr std::uint32_t rate = 3493088, depth = 95472323, dryWet = 824404411, volume = 1336600346;
    // The rate's normalised value is ((hz - 0.1) / 9999.9)^(1/5).
    const auto rateAt = [] (double hz) { return std::pow ((hz - 0.1) / (10000.0 - 0.1), 0.2); };
    static const std::vector<EditorState> states {
        { "default", {} },
        // One glyph of one box apart from the defaults.
        { "rate-0.11", { { rate, rateAt (0.11) } } },
        // A glyph or two of every other value box.
        { "neighbours", { { depth, 0.01 }, { dryWet, 0.99 }, { volume, 0.5 + 0.1 / 24.0 } } },
    };
    return states;
}

std::string LabelledPicture::textOf (const std::string& what) const
{
    for (const auto& [box, text] : texts)
        if (box == what)
            return text;
    return {};
}

std::string picturePath (const std::string& folder, const std::string& platform, const std::string& state, float scale)
{
    return folder + "/" + platform + "-" + scaleName (scale) + (state == "default" ? "" : "-" + state) + ".png";
}

bool writeLabelled (const LabelledPicture& labelled, const std::string& path)
{
    auto* file = std::fopen ((path + ".txt").c_str(), "w");
    if (file == nullptr)
        return false;
    for (const auto& [box, text] : labelled.texts)
        std::fprintf (file, "%s\t%s\n", box.c_str(), text.c_str());
    return std::fclose (file) == 0 && writePng (labelled.picture, path);
}

LabelledPicture readLabelled (const std::string& path, const std::string& state)
{
    LabelledPicture labelled { state, readPng (path), {} };
    if (auto* file = std::fopen ((path + ".txt").c_str(), "r"))
    {
        char line[256];
        while (std::fgets (line, sizeof line, file) != nullptr)
        {
            std::string text (line);
            while (! text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            const auto tab = text.find ('\t');
            if (tab != std::string::npos)
                labelled.texts.emplace_back (text.substr (0, tab), text.substr (tab + 1));
        }
        std::fclose (file);
    }
    return labelled;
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
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// A text box at the given scale with a margin of two 1x pixels: each platform
// puts the baseline where its own font metrics say (Windows a pixel higher)
// and shades the glyphs' edges its own way.
PixelBox scaled (const TextBox& box, float scale, int width, int height)
{
    constexpr int margin = 2;
    return { std::max (0, (int) std::floor ((float) (box.x - margin) * scale)),
             std::max (0, (int) std::floor ((float) (box.y - margin) * scale)),
             std::min (width, (int) std::ceil ((float) (box.x + box.width + margin) * scale)),
             std::min (height, (int) std::ceil ((float) (box.y + box.height + margin) * scale)) };
}

// A box's ink, 0..255 per pixel: each pixel's largest channel distance from
// the box's background, the colour most of it has.
struct Ink
{
    int width = 0, height = 0;
    std::vector<int> values;

    int at (int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : values[(std::size_t) (y * width + x)];
    }

    static Ink of (const Capture& c, const PixelBox& box, std::uint32_t background)
    {
        Ink ink { box.width(), box.height(), {} };
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                ink.values.push_back (channelDistance (c.at (x, y), background));
        return ink;
    }

    // Each pixel the mean of the square of the given radius around it: the
    // two rasterisers' shading of a glyph's edge mostly averages out.
    Ink blurred (int radius) const
    {
        Ink result { width, height, {} };
        const int n = (2 * radius + 1) * (2 * radius + 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                int sum = 0;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                        sum += at (x + dx, y + dy);
                result.values.push_back (sum / n);
            }
        return result;
    }

    int strongest() const { return values.empty() ? 0 : *std::max_element (values.begin(), values.end()); }

    // Glyph cores: pixels at least a third of the way from the background to
    // the box's strongest ink.
    bool core (int x, int y, int strongestInk) const { return strongestInk > 0 && 3 * at (x, y) >= strongestInk; }
};

std::uint32_t backgroundOf (const Capture& c, const PixelBox& box)
{
    std::map<std::uint32_t, int> counts;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            ++counts[c.at (x, y)];
    return std::max_element (counts.begin(), counts.end(), [] (const auto& p, const auto& q) {
               return p.second < q.second;
           })
        ->first;
}

// The shift (within what the platforms' baselines and advances allow) that
// lays b's blurred ink best over a's, and the summed difference left there.
struct Alignment
{
    int dx = 0, dy = 0;
    double difference = 0;
};

Alignment align (const Ink& a, const Ink& b, float scale)
{
    const int shift = (int) std::ceil (scale);
    Alignment best { 0, 0, -1 };
    for (int dy = -shift; dy <= shift; ++dy)
        for (int dx = -shift; dx <= shift; ++dx)
        {
            double sum = 0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    sum += std::abs (a.at (x, y) - b.at (x + dx, y + dy));
            if (best.difference < 0 || sum < best.difference)
                best = { dx, dy, sum };
        }
    return best;
}

int blurRadius (float scale)
{
    return std::max (1, (int) std::lround (scale));
}

// Whether the Windows box w shows the reference's text r rather than another
// candidate's c (all blurred): over the pixels where r and c differ, how far
// w is from r against how far it is from c. Below 1, w reads as r.
double againstCandidate (const Ink& w, const Alignment& wOnR, const Ink& r, const Ink& c, float scale)
{
    // Differences smaller than an eighth of full ink are edge shading.
    constexpr int differs = 32;
    const auto cOnR = align (r, c, scale);
    double fromR = 0, fromC = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
        {
            const int rv = r.at (x, y), cv = c.at (x + cOnR.dx, y + cOnR.dy);
            if (std::abs (rv - cv) < differs)
                continue;
            const int wv = w.at (x + wOnR.dx, y + wOnR.dy);
            fromR += std::abs (wv - rv);
            fromC += std::abs (wv - cv);
        }
    return fromC > 0 ? fromR / fromC : (fromR > 0 ? 1.0e9 : 0.0);
}

PlatformComparison::Text::Extent extentOf (const Ink& ink, const PixelBox& box)
{
    PlatformComparison::Text::Extent e;
    const int strongest = ink.strongest();
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (ink.core (x, y, strongest))
            {
                e.left = e.left < 0 ? x : std::min (e.left, x);
                e.right = std::max (e.right, x);
                e.top = e.top < 0 ? y : std::min (e.top, y);
                e.bottom = std::max (e.bottom, y);
            }
    if (e.left >= 0)
    {
        e.left += box.left;
        e.right += box.left;
        e.top += box.top;
        e.bottom += box.top;
    }
    return e;
}

// Core pixels below the baseline: the lowest row holding at least a quarter
// of the cores of the fullest row, where the glyphs stand.
int coresBelowBaseline (const Ink& ink)
{
    const int strongest = ink.strongest();
    std::vector<int> perRow ((std::size_t) ink.height, 0);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            perRow[(std::size_t) y] += ink.core (x, y, strongest) ? 1 : 0;
    const int fullest = perRow.empty() ? 0 : *std::max_element (perRow.begin(), perRow.end());
    int baseline = -1;
    for (int y = 0; y < ink.height; ++y)
        if (fullest > 0 && 4 * perRow[(std::size_t) y] >= fullest)
            baseline = y;
    int below = 0;
    for (int y = baseline + 1; baseline >= 0 && y < ink.height; ++y)
        below += perRow[(std::size_t) y];
    return below;
}
// Outside the text everything is the framework's own drawing, with one
// exception: the framework builds the dials' arcs from the C library's sine
// and cosine, and mingw-w64's give a different last bit from glibc's for
// some angles, which can move an edge pixel of an arc's end by up to 80
// levels. Measured in the default state: 3, 5 and 0 pixels at 1x, 1.5x and
// 2x, all at two spots, the Depth arc's start (162, 50) and the Dry/Wet
// arc's (223, 56). Any other pixel must be equal.
const TextBox arcSpots[] = {
    { "Depth arc's start", TextBox::Kind::title, 0, 161, 49, 3, 2 },
    { "Dry/Wet arc's start", TextBox::Kind::title, 0, 222, 55, 3, 2 },
};
} // namespace

PlatformComparison compareAcrossPlatforms (const LabelledPicture& reference, const Capture& windows,
                                           const std::vector<LabelledPicture>& candidates, float scale)
{
    PlatformComparison result;
    const auto& a = reference.picture;
    const auto& textBoxes = editorTextBoxes();

    std::vector<PixelBox> boxes, arcs;
    for (const auto& box : textBoxes)
        boxes.push_back (scaled (box, scale, a.width, a.height));
    for (const auto& spot : arcSpots)
        arcs.push_back (scaled (spot, scale, a.width, a.height));

    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            if (std::any_of (boxes.begin(), boxes.end(), [x, y] (const PixelBox& box) { return box.contains (x, y); }))
                continue;

            if (a.at (x, y) == windows.at (x, y))
                continue;
            if (std::any_of (arcs.begin(), arcs.end(), [x, y] (const PixelBox& box) { return box.contains (x, y); }))
                ++result.differingAtArcs;
            else if (result.differingOutsideText++ == 0)
            {
                result.firstX = x;
                result.firstY = y;
            }
        }

    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        const auto& box = boxes[i];
        const auto& textBox = textBoxes[i];
        const auto background = backgroundOf (a, box);
        const auto inkA = Ink::of (a, box, background), inkB = Ink::of (windows, box, background);

        PlatformComparison::Text text { textBox.what, reference.textOf (textBox.what) };
        long difference = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                difference += channelDistance (a.at (x, y), windows.at (x, y));
        text.meanDifference = (double) difference / (double) std::max (1, box.width() * box.height());
        for (const auto v : inkA.values)
            text.inkReference += v / 255.0;
        for (const auto v : inkB.values)
            text.inkWindows += v / 255.0;

        // The reading: against every candidate box of this kind, at this
        // box's size, whose text differs from the reference's.
        const auto radius = blurRadius (scale);
        const auto blurredA = inkA.blurred (radius), blurredB = inkB.blurred (radius);
        const auto windowsOnReference = align (blurredA, blurredB, scale);
        text.distance = windowsOnReference.difference / 255.0;
        text.read = text.expected;
        for (const auto& candidate : candidates)
            for (std::size_t j = 0; j < boxes.size(); ++j)
            {
                const auto candidateText = candidate.textOf (textBoxes[j].what);
                if (textBoxes[j].kind != textBox.kind || candidateText == text.expected)
                    continue;
                const auto& other = boxes[j];
                const PixelBox sameSize { other.left, other.top, std::min (a.width, other.left + box.width()),
                                          std::min (a.height, other.top + box.height()) };
                const auto inkC = Ink::of (candidate.picture, sameSize, backgroundOf (candidate.picture, sameSize));
                const auto ratio = againstCandidate (blurredB, windowsOnReference, blurredA, inkC.blurred (radius), scale);
                if (ratio > text.distanceRatio)
                {
                    text.distanceRatio = ratio;
                    if (ratio >= 1.0)
                        text.read = candidateText;
                }
            }

        text.extentReference = extentOf (inkA, box);
        text.extentWindows = extentOf (inkB, box);
        text.belowBaselineReference = coresBelowBaseline (inkA);
        text.belowBaselineWindows = coresBelowBaseline (inkB);
        result.texts.push_back (text);
    }

    return result;
}

// The limits, each with what it was measured at under Wine (at 1x, 1.5x, 2x)
// and what the faults it is meant for give.
namespace
{
// The arcs' spots (above compareAcrossPlatforms): 5 pixels at most measured.
constexpr long arcPixelTolerance = 12;

// The two rasterisers never agree exactly: every box's mean difference was
// 7.8 or more. A comparison of a picture with itself gives 0.
constexpr double leastTextDifference = 2.0;

// Reading against the other candidates: the largest ratio measured was 0.66
// (the Depth value at 2x against "1.00 %"); the Linux picture of Rate 0.11 Hz
// as the reference gives 5.9 or more, "0.00 %" where "0.10 Hz" belongs 2.6 or
// more, the value label moved by 3 pixels 1.9 or more.
constexpr double readingLimit = 1.0;

// GDI's outlines are bolder: 8 to 20 % more ink. A missing or extra glyph
// changes a value's ink by a third or more.
constexpr double inkTolerance = 0.3;

// Where the text sits: the centre of a dial's text (the left edge of the
// left-aligned title) moved by at most 0.5 pixels across and 1 down at 1x,
// 1.5 down at 2x; a label moved by 3 pixels moves 3 (4.5, 6.5).
constexpr double placeTolerance = 1.5; // 1x pixels

// Glyph cores below the baseline: the same in every value box (0 or 1), up
// to 7 more in a bolder name's descenders at 2x (Depth: 11 against 18). A
// comma where a point belongs puts its tail there.
int belowBaselineTolerance (int reference)
{
    return 1 + (int) (0.7 * reference);
}
} // namespace

std::vector<std::string> problemsWith (const PlatformComparison& c, float scale)
{
    std::vector<std::string> problems;
    const auto add = [&problems] (const std::string& what, const std::string& how, double value, double limit) {
        char text[256];
        std::snprintf (text, sizeof text, "%s: %s %.2f, limit %.2f", what.c_str(), how.c_str(), value, limit);
        problems.emplace_back (text);
    };

    if (c.differingOutsideText > 0)
        add ("outside the text (first at " + std::to_string (c.firstX) + ", " + std::to_string (c.firstY) + ")",
             "pixels apart", (double) c.differingOutsideText, 0);
    if (c.differingAtArcs > arcPixelTolerance)
        add ("the arcs' ends", "pixels apart", (double) c.differingAtArcs, (double) arcPixelTolerance);

    for (const auto& text : c.texts)
    {
        const auto& a = text.extentReference;
        const auto& b = text.extentWindows;
        if (a.left < 0 || b.left < 0)
        {
            problems.push_back (text.what + ": no text in " + (a.left < 0 ? "the reference" : "the Windows picture"));
            continue;
        }
        if (text.meanDifference < leastTextDifference)
            add (text.what, "mean difference (the same rasteriser twice?)", text.meanDifference, leastTextDifference);
        if (text.read != text.expected || text.distanceRatio >= readingLimit)
            add (text.what + " reads \"" + text.read + "\" for \"" + text.expected + "\"", "distance ratio",
                 text.distanceRatio, readingLimit);
        const auto inkChange = (text.inkWindows - text.inkReference) / std::max (text.inkReference, 1.0);
        if (std::abs (inkChange) > inkTolerance)
            add (text.what, "ink change", inkChange, inkTolerance);

        const bool leftAligned = text.what == "title";
        const double across = leftAligned ? b.left - a.left : 0.5 * ((b.left + b.right) - (a.left + a.right));
        const double down = 0.5 * ((b.top + b.bottom) - (a.top + a.bottom));
        for (const auto moved : { across, down })
            if (std::abs (moved) > placeTolerance * scale)
                add (text.what, "moved by", moved, placeTolerance * scale);

        const auto belowLimit = belowBaselineTolerance (text.belowBaselineReference);
        if (std::abs (text.belowBaselineWindows - text.belowBaselineReference) > belowLimit)
            add (text.what + " (" + std::to_string (text.belowBaselineReference) + " in the reference)",
                 "cores below the baseline", text.belowBaselineWindows, belowLimit);
    }
    return problems;
}
