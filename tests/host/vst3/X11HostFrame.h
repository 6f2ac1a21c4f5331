#pragma once

// A Linux host's side of an embedded editor view: the frame with the run
// loop VST3 asks Linux hosts to provide, and the X window the view is
// attached inside. Include after GoogleTest: Xlib's macros (None, Bool)
// would break its headers. The including file defines the interface IDs
// (DEF_CLASS_IID) of IPlugFrame and Linux::IRunLoop once.
#if ! defined(_WIN32)

#include "EditorCapture.h"

#include "pluginterfaces/gui/iplugview.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace x11host
{
using namespace Steinberg;

inline int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

// The frame a Linux host gives the view before attaching it, with the run
// loop VST3 asks Linux hosts to provide: the view registers its display's and
// message queue's descriptors and its timers, and the host calls them back on
// its own thread. Here that thread is the test's, which pumps the loop while
// it waits, so the framework never runs a message thread of its own beside it
// (two threads on one X display deadlocked inside Xlib now and then).
class HostFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *object = static_cast<IPlugFrame*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            *object = static_cast<Linux::IRunLoop*> (this);
        else
            return (*object = nullptr, kNoInterface);

        return kResultOk;
    }

    // Lives on the test's stack, longer than the view.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        return view->onSize (newSize);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers.push_back ({ handler, std::chrono::milliseconds (milliseconds), Clock::now() });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                      timers.end());
        return kResultTrue;
    }

    // Runs the loop on this thread for the given time: every registered
    // descriptor that is ready, every timer that is due.
    void pump (std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;

        while (Clock::now() < end)
        {
            // A callback may register or unregister handlers: work on a copy.
            const auto current = handlers;
            std::vector<pollfd> fds;
            for (const auto& h : current)
                fds.push_back ({ h.fd, POLLIN, 0 });

            poll (fds.data(), (nfds_t) fds.size(), 5);

            for (std::size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0)
                    current[i].handler->onFDIsSet (fds[i].fd);

            for (auto& timer : std::vector<Timer> (timers))
                if (Clock::now() - timer.last >= timer.interval)
                {
                    timer.handler->onTimer();
                    for (auto& t : timers)
                        if (t.handler == timer.handler)
                            t.last = Clock::now();
                }
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Handler
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point last;
    };

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

// An X window as a host's editor frame; the view is attached inside it.
class HostWindow
{
public:
    HostWindow (int width, int height)
        : display (XOpenDisplay (nullptr))
    {
        // The framework leaves X errors to the host, and Xlib's default handler
        // exits the process: a bare X server without a window manager rejects
        // some of the hints the framework sets. Hosts ignore such errors.
        XSetErrorHandler (ignoreXError);

        if (display == nullptr)
            return;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    bool valid() const { return display != nullptr; }
    Window id() const { return window; }
    Display* connection() const { return display; }

    // The plug-in's own window inside the frame, or 0.
    Window child() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window first = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && count > 0)
            first = children[0];
        if (children != nullptr)
            XFree (children);
        return first;
    }

    // The window's contents, the plug-in's child window included.
    Capture grab (int width, int height) const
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

private:
    Display* display = nullptr;
    Window window = 0;
};

} // namespace x11host

#endif
