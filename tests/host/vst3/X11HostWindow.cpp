#include "X11HostWindow.h"

#include <X11/Xutil.h>

#include <cstdint>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

HostWindow::HostWindow (int width, int height, int x, int y)
    : display (XOpenDisplay (nullptr))
{
    // The framework leaves X errors to the host, and Xlib's default handler
    // exits the process: a bare X server without a window manager rejects
    // some of the hints the framework sets. Hosts ignore such errors.
    XSetErrorHandler (ignoreXError);

    if (display == nullptr)
        return;

    window = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;

    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

Capture HostWindow::grab (int width, int height) const
{
    XSync (display, False);
    Capture capture;
    auto* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return capture;

    capture.width = width;
    capture.height = height;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            capture.pixels.push_back ((std::uint32_t) XGetPixel (image, x, y) & 0xffffffu);

    XDestroyImage (image);
    return capture;
}
