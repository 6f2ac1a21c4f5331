/*
 * Reads keyboard focus and repainting out of window pictures by sampling pixels at fixed 1x
 * positions, then checks a sequence of keys against what should appear. One table of control
 * rectangles serves all of it, and each lookup shifts those rectangles by the probe's origin to
 * reach picture coordinates. The walk presses a key, polls pictures until the expected outline and
 * some pixel change show, and compares the settled picture with the one before. Mismatches are
 * collected as text rather than stopping the walk, so later keys are still pressed.
 */
#include "EditorKeyProbe.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace
{
struct Box
{
    // Also the lookup key: changedIn and the walk's steps match controls by this exact spelling.
    const char* name;
    int x, y, width, height;
    // Right and bottom edges are exclusive: Rate covers x 76 to 125, so 126 is already outside.
    bool contains (int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// The editor's controls at 1x, in reading order.
const std::vector<Box>& controls()
{
    static const std::vector<Box> boxes {
        { "Header", 0, 0, 335, 25 },
        { "Shape", 21, 51, 40, 37 },
        { "Rate", 76, 37, 50, 66 },
        { "Depth", 138, 37, 50, 66 },
        { "Dry/Wet", 207, 43, 50, 60 },
        { "Volume", 276, 43, 50, 60 },
    };
    return boxes;
}

constexpr std::uint32_t orange = 0xe67300;

// Allows each channel to be off by 2: 0xe87502 passes, 0xe97300 does not. The casts to int keep
// the subtraction signed, since an unsigned one would wrap below zero.
bool isOrange (std::uint32_t pixel)
{
    for (const int shift : { 16, 8, 0 })
        if (std::abs ((int) ((pixel >> shift) & 0xff) - (int) ((orange >> shift) & 0xff)) > 2)
            return false;
    return true;
}
} // namespace

std::string EditorKeyProbe::outlined (const Capture& picture) const
{
    std::string found;

    for (const auto& box : controls())
    {
        // The outline runs two pixels outside a control, and inside the
        // header, which fills the editor's width.
        std::vector<std::pair<int, int>> points;
        // Only the header starts at 0, 0. Its points lie inside its bounds, as there is no room
        // around it.
        if (box.x == 0 && box.y == 0)
            points = { { 2, 12 }, { 200, 2 }, { 200, 22 } };
        else
            points = { { box.x - 3, box.y + box.height / 2 }, { box.x + box.width + 2, box.y + box.height / 2 }, { box.x + box.width / 2, box.y - 3 }, { box.x + box.width / 2, box.y + box.height + 2 } };

        // Every point must be orange, so a single orange pixel near a control isn't taken for an
        // outline. For Rate the points are (73, 70), (128, 70), (101, 34) and (101, 105), each the
        // third pixel outside its edge.
        bool all = true;
        for (const auto& [x, y] : points)
        {
            const auto px = originX + x, py = originY + y;
            // The bounds tests must come before at(), which doesn't check its index. A point off
            // the picture counts as not outlined.
            all = all && px >= 0 && py >= 0 && px < picture.width && py < picture.height && isOrange (picture.at (px, py));
        }

        if (all)
            found += (found.empty() ? "" : "+") + std::string (box.name);
    }

    return found.empty() ? "none" : found;
}

std::string EditorKeyProbe::changes (const Capture& before, const Capture& after) const
{
    // This text never equals "0 px", so the walk's polling takes a resize as a change.
    if (before.width != after.width || before.height != after.height)
        return "the window's size changed";

    std::map<std::string, long> perControl;
    long total = 0;

    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
        {
            if (before.at (x, y) == after.at (x, y))
                continue;

            ++total;
            std::string where = "elsewhere";
            // The boxes don't overlap, so at most one matches. Outlines around the dials and Shape
            // fall outside their boxes and count as "elsewhere".
            for (const auto& box : controls())
                if (box.contains (x - originX, y - originY))
                    where = box.name;
            ++perControl[where];
        }

    auto text = std::to_string (total) + " px";
    const char* separator = ": ";
    // Goes through the controls rather than the map, which would list them alphabetically.
    for (const auto& box : controls())
        if (perControl.count (box.name) > 0)
        {
            text += separator + std::string (box.name) + " " + std::to_string (perControl[box.name]);
            separator = ", ";
        }
    if (perControl.count ("elsewhere") > 0)
        text += separator + std::string ("elsewhere ") + std::to_string (perControl["elsewhere"]);

    return text;
}

long EditorKeyProbe::changedIn (const Capture& before, const Capture& after, const std::string& control) const
{
    long count = 0;

    // An unknown name or pictures of different sizes give 0.
    for (const auto& box : controls())
        if (box.name == control && before.width == after.width && before.height == after.height)
            for (int y = originY + box.y; y < originY + box.y + box.height && y < before.height; ++y)
                for (int x = originX + box.x; x < originX + box.x + box.width && x < before.width; ++x)
                    if (x >= 0 && y >= 0 && before.at (x, y) != after.at (x, y))
                        ++count;

    return count;
}

bool EditorKeyProbe::showsEditor (const Capture& picture) const
{
    // A point inside Shape's box, 20 right and 2 down from its corner; the colour must match
    // exactly here.
    const auto x = originX + 41, y = originY + 53;
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height && picture.at (x, y) == orange;
}

KeyWalk walkKeys (const EditorKeyProbe& probe, const std::vector<KeyStep>& steps,
                  const std::function<void (const std::string& key)>& press, const std::function<Capture()>& picture,
                  const std::function<void (int milliseconds)>& wait, const std::function<std::string()>& hostValues)
{
    KeyWalk walk;
    walk.table = hostValues != nullptr
                     ? "| Key | Outline before | Outline after | Pixels changed | Host's values after |\n|---|---|---|---|---|\n"
                     : "| Key | Outline before | Outline after | Pixels changed |\n|---|---|---|---|\n";
    auto before = picture();
    if (hostValues != nullptr)
        walk.table += "| (before the keys) | " + probe.outlined (before) + " | | | " + hostValues() + " |\n";

    for (const auto& step : steps)
    {
        press (step.key);

        // Until the picture shows what the key should do, then once more
        // after two repaints, so that the row shows a settled window.
        auto after = picture();
        // Both conditions are needed: when a key changes a value, the outline is already on the
        // right control, so the outline alone would end the wait at once. A key that changes no
        // pixels uses up all 50 attempts.
        for (int attempt = 0; attempt < 50 && (probe.outlined (after) != step.outlinedAfter || probe.changes (before, after) == "0 px"); ++attempt)
        {
            wait (100);
            after = picture();
        }
        wait (150);
        after = picture();

        const auto outlineBefore = probe.outlined (before), outlineAfter = probe.outlined (after);
        walk.table += "| " + std::string (step.key) + " | " + outlineBefore + " | " + outlineAfter + " | "
                      + probe.changes (before, after) + (hostValues != nullptr ? " | " + hostValues() : std::string()) + " |\n";

        const auto what = std::string (step.key) + " (after " + outlineBefore + ")";
        if (outlineAfter != step.outlinedAfter)
            walk.failures.push_back (what + ": the outline is on " + outlineAfter + ", not on " + step.outlinedAfter);

        // Header is left out: its outline lies within its own bounds, so moving the focus changes
        // pixels there without any new value.
        for (const auto* control : { "Shape", "Rate", "Depth", "Dry/Wet", "Volume" })
        {
            const auto changed = probe.changedIn (before, after, control);
            // Compares contents, not pointers. An empty name matches no control, so a change in
            // any of the five is then a failure.
            const bool expected = std::string (control) == step.valueShownAnewIn;
            if (expected && changed == 0)
                walk.failures.push_back (what + ": " + control + " shows no new value");
            if (! expected && changed > 0)
                walk.failures.push_back (what + ": " + std::to_string (changed) + " pixels of " + control + " changed");
        }

        // The settled picture becomes the next key's starting point, so each row shows only what
        // its own key changed.
        before = after;
    }

    return walk;
}
