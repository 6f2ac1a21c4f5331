// The Linux Standalone as a keyboard-only user meets it: started on a desktop
// whose window manager activates its window (tests/host/standalone/
// with-window-manager.sh), then only keys, typed into the X server. Every
// key must show on screen: the focus outline moving through the controls in
// reading order, the Rate dial showing a new value for each Page Up.
#include "../vst3/EditorCapture.h"
#include "../vst3/EditorKeyProbe.h"
#include "../vst3/X11Keys.h"

// GoogleTest before Xlib's macros (None, Bool) reach its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr int editorWidth = 335, editorHeight = 115;

int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

void sleepFor (int milliseconds)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
}

// The Standalone in a home folder of its own, so that no saved settings of
// an earlier run reach it.
class RunningStandalone
{
public:
    RunningStandalone()
    {
        char folder[] = "/tmp/veltrano-keys-XXXXXX";
        if (mkdtemp (folder) == nullptr)
            return;
        home = folder;

        const auto homeVariable = "HOME=" + home;
        std::vector<std::string> environment { homeVariable };
        for (auto** e = environ; *e != nullptr; ++e)
            if (std::string (*e).rfind ("HOME=", 0) != 0)
                environment.push_back (*e);

        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        std::string program = VELTRANO_STANDALONE;
        char* argv[] = { program.data(), nullptr };
        started = posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
    }

    ~RunningStandalone()
    {
        if (started)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
        if (! home.empty())
            std::filesystem::remove_all (home);
    }

    bool started = false;

private:
    pid_t pid = 0;
    std::string home;
};

// The client window of class "Veltrano" anywhere in the tree (the window
// manager puts a frame around it).
Window findWindow (Display* display, Window parent)
{
    XClassHint hint {};
    if (XGetClassHint (display, parent, &hint) != 0)
    {
        const bool match = hint.res_class != nullptr && std::string (hint.res_class) == "Veltrano";
        XFree (hint.res_name);
        XFree (hint.res_class);
        if (match)
            return parent;
    }

    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;

    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count && found == 0; ++i)
            found = findWindow (display, children[i]);
        if (children != nullptr)
            XFree (children);
    }

    return found;
}

bool isInside (Display* display, Window window, Window inner)
{
    while (inner != 0)
    {
        if (inner == window)
            return true;

        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree (display, inner, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        if (inner == root)
            return false;
        inner = parent;
    }

    return false;
}
} // namespace

TEST (StandaloneKeyboard, TabAndPageKeysWorkInAFreshlyOpenedWindow)
{
    XSetErrorHandler (ignoreXError);
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no display";
    ASSERT_TRUE (canTypeKeys (display)) << "the X server offers no XTEST";

    RunningStandalone standalone;
    ASSERT_TRUE (standalone.started);

    // The window open, painted and active: 60 s at most on a loaded machine.
    Window window = 0;
    XWindowAttributes attributes {};
    EditorKeyProbe probe;
    Capture shown;
    bool active = false;

    for (int attempt = 0; attempt < 600; ++attempt, sleepFor (100))
    {
        if (window == 0)
            window = findWindow (display, DefaultRootWindow (display));
        if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable
            || attributes.width < editorWidth || attributes.height < editorHeight)
            continue;

        // The editor fills the bottom of the window inside its border, under
        // the framework's title bar and its bar about the audio device.
        probe.originX = (attributes.width - editorWidth) / 2;
        probe.originY = attributes.height - editorHeight - probe.originX;
        shown = grabWindow (display, window, attributes.width, attributes.height);

        Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        active = isInside (display, window, focus);

        if (active && probe.showsEditor (shown))
            break;
    }

    ASSERT_NE (window, 0u) << "no window named Veltrano";
    ASSERT_TRUE (probe.showsEditor (shown)) << "the window never showed the editor";
    ASSERT_TRUE (active) << "the window manager never gave the window the focus";
    sleepFor (500);
    EXPECT_EQ (probe.outlined (grabWindow (display, window, attributes.width, attributes.height)), "none")
        << "a freshly opened window shows no outline";

    const std::vector<KeyStep> steps {
        { "Tab", "Header", "" },
        { "Tab", "Shape", "" },
        { "Tab", "Rate", "" },
        { "Page Up", "Rate", "Rate" },
        { "Page Up", "Rate", "Rate" },
        { "Page Up", "Rate", "Rate" },
        { "Tab", "Depth", "" },
        { "Tab", "Dry/Wet", "" },
        { "Tab", "Volume", "" },
        { "Tab", "Header", "" },
        { "Shift+Tab", "Volume", "" },
        { "Shift+Tab", "Dry/Wet", "" },
    };

    const auto walk = walkKeys (
        probe, steps, [display] (const std::string& key) { typeKey (display, key); },
        [&] { return grabWindow (display, window, attributes.width, attributes.height); }, sleepFor);

    std::cout << "Linux Standalone, " << attributes.width << " x " << attributes.height
              << " window activated by the window manager, keys typed through XTEST:\n"
              << walk.table;
    for (const auto& failure : walk.failures)
        ADD_FAILURE() << failure;

    if (const auto* path = std::getenv ("VELTRANO_KEYS_SCREENSHOT"))
        EXPECT_TRUE (writePng (grabWindow (display, window, attributes.width, attributes.height), path)) << path;

    XCloseDisplay (display);
}
