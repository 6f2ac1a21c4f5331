/*
 * Opens a display connection and a mapped window for a view to sit in, and closes both on
 * destruction. X errors on any connection in the process go to one shared list through the handler
 * the constructor installs. If the display can't be opened, the window stays 0 and the destructor
 * has nothing to release.
 */
#include "X11HostWindow.h"

#include "X11Keys.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <string>

namespace
{
int recordXError (Display* display, XErrorEvent* event)
{
    char text[80] {}, request[80] {};
    XGetErrorText (display, event->error_code, text, sizeof text);
    // The request's number, as text, is the database key; a number with no entry gives the default
    // "an extension's".
    XGetErrorDatabaseText (display, "XRequest", std::to_string ((int) event->request_code).c_str(), "an extension's",
                           request, sizeof request);
    hostXErrors().push_back (std::string (text) + " in " + request);
    return 0;
}
} // namespace

std::vector<std::string>& hostXErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

HostWindow::HostWindow (int width, int height, int x, int y)
    : display (XOpenDisplay (nullptr))
{
    // The framework leaves X errors to the host, and Xlib's default handler
    // would end the process at the first: they are recorded instead.
    XSetErrorHandler (recordXError);

    if (display == nullptr)
        return;

    window = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, 0, 0, 0);
    XMapWindow (display, window);
    // Waits until the server has handled the create and map requests, so their errors are already
    // recorded when the constructor returns.
    XSync (display, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;

    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

Window HostWindow::child() const
{
    Window root = 0, parent = 0, *children = nullptr, first = 0;
    unsigned count = 0;
    // Children are listed from the bottom of the stacking order up, so the first is the lowest
    // one.
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && count > 0)
        first = children[0];
    if (children != nullptr)
        XFree (children);
    return first;
}

Capture HostWindow::grab (int width, int height) const
{
    return grabWindow (display, window, width, height);
}
