/*
 * Types keys through the XTest extension and reads a window's pixels back over the same kind of
 * display connection. A key name becomes a keysym, then a keycode, then fake press and release
 * events, which the server handles like those of a real keyboard. Callers can ask canTypeKeys
 * first, as typing needs the extension.
 */
#include "X11Keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>
#include <stdexcept>

bool canTypeKeys (Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension (display, &event, &error, &major, &minor) != 0;
}

void typeKey (Display* display, const std::string& key)
{
    static const std::map<std::string, KeySym> keys {
        { "Tab", XK_Tab },
        { "Page Up", XK_Prior },
        { "Page Down", XK_Next },
        { "Right", XK_Right },
        { "Left", XK_Left },
        { "Up", XK_Up },
        { "Down", XK_Down },
        { "Home", XK_Home },
        { "End", XK_End },
    };

    const bool shift = key.rfind ("Shift+", 0) == 0;
    const auto found = keys.find (shift ? key.substr (6) : key);
    if (found == keys.end())
        throw std::invalid_argument ("no such key: " + key);

    // Keycodes depend on the server's keyboard mapping, so they are looked up on each call rather
    // than kept in the table.
    const auto shiftCode = XKeysymToKeycode (display, XK_Shift_L);
    const auto code = XKeysymToKeycode (display, found->second);

    if (shift)
        XTestFakeKeyEvent (display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent (display, shiftCode, False, CurrentTime);
    // Sends the buffered events out but doesn't wait for the server to handle them.
    XFlush (display);
}

Capture grabWindow (Display* display, unsigned long window, int width, int height)
{
    // Lets the server finish this connection's pending requests before the pixels are read.
    XSync (display, False);
    Capture capture;
    auto* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return capture;

    capture.width = width;
    capture.height = height;

    // Stored row by row, so with a width of 100 the pixel at x 3, y 2 has index 203. The mask
    // keeps the low 24 bits.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            capture.pixels.push_back ((std::uint32_t) XGetPixel (image, x, y) & 0xffffffu);

    XDestroyImage (image);
    return capture;
}
