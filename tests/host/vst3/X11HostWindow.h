#pragma once

// An X window as a host's editor frame; a view is attached inside it and the
// window read back, the plug-in's child window included. Each window has a
// display connection of its own.

#include "EditorCapture.h"

#include <string>
#include <vector>

// Xlib last: its macros (None, Bool) break other headers.
#include <X11/Xlib.h>

// Every X error the process's requests caused since the first HostWindow, as
// a host's handler sees them (Xlib's handler is one for all connections, the
// framework's too).
std::vector<std::string>& hostXErrors();

class HostWindow
{
public:
    // At the given place on the screen: windows that overlap would hide
    // each other's pixels from grab.
    HostWindow (int width, int height, int x = 0, int y = 0);
    ~HostWindow();

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    bool valid() const { return display != nullptr; }
    Window id() const { return window; }
    Display* connection() const { return display; }

    // The plug-in's own window inside the frame, or 0.
    Window child() const;

    Capture grab (int width, int height) const;

private:
    Display* display = nullptr;
    Window window = 0;
};
