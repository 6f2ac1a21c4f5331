// Kept apart from the JUCE includes: Xlib's macros (None, Bool, ...) clash
// with JUCE names.
#include <X11/Xlib.h>

namespace editor_test
{
namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

// JUCE leaves X error handling to the host when it is not a standalone app,
// and Xlib's default handler exits the process. A bare X server (Xvfb, no
// window manager) rejects some of the window hints JUCE sets; hosts ignore
// such errors, and so does the test run.
void tolerateXErrors()
{
    XSetErrorHandler (ignoreXError);
}
} // namespace editor_test
