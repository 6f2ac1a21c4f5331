#pragma once

// What a key did to the editor, read from two pictures of the window around
// it taken before and after the key, as a user sees it: which control shows
// the focus outline, and where pixels changed. The editor's layout at 1x is
// known here; the pictures may hold more than the editor (a Standalone's bar
// above it), so callers say where the editor's top-left corner is.

#include "EditorCapture.h"

#include <functional>
#include <string>
#include <vector>

struct EditorKeyProbe
{
    int originX = 0, originY = 0; // the editor's top-left corner in the pictures

    // The controls, in reading order, whose focus outline the picture shows,
    // joined by "+"; "none" without any.
    std::string outlined (const Capture& picture) const;

    // Pixels that differ between the pictures, as "N px: Rate 40, Depth 2"
    // (per control, "elsewhere" for the rest), or "0 px".
    std::string changes (const Capture& before, const Capture& after) const;

    // How many pixels differ inside one control's bounds (by its name).
    long changedIn (const Capture& before, const Capture& after, const std::string& control) const;

    // Whether the picture shows the editor: the selected cell's orange.
    bool showsEditor (const Capture& picture) const;
};

// One key of a walk through the editor and what a user should see after it:
// the outline on a control, and pixels changed inside one control's bounds
// (a value shown anew) or inside none.
struct KeyStep
{
    const char* key; // as the caller's press() knows it: "Tab", "Shift+Tab", "Page Up", ...
    const char* outlinedAfter;
    const char* valueShownAnewIn; // a control's name, or "" for none
};

struct KeyWalk
{
    std::string table;                 // one row per key: before and after
    std::vector<std::string> failures; // what a user would have seen otherwise
};

// Presses each key in turn and reads the window back until it has settled
// (the editor repaints every 50 ms; 5 s at most a key). A host that can read
// the parameters says what they are before and after each key too.
KeyWalk walkKeys (const EditorKeyProbe& probe, const std::vector<KeyStep>& steps,
                  const std::function<void (const std::string& key)>& press, const std::function<Capture()>& picture,
                  const std::function<void (int milliseconds)>& wait,
                  const std::function<std::string()>& hostValues = nullptr);
