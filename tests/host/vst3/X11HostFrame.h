#pragma once

// The frame a Linux host gives an editor view before attaching it, with the
// run loop VST3 asks Linux hosts to provide: the view registers its
// display's and message queue's descriptors and its timers, and the host
// calls them back on its own thread. Here that thread is the test's, which
// pumps the loop while it waits, so the framework never runs a message thread
// of its own beside it (two threads on one X display deadlocked inside Xlib
// now and then). One frame may serve several views, as hosts share one run
// loop between all of them.

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <vector>

class HostFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;

    // Lives on the test's stack, longer than the views.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Answers at once with onSize, as most hosts do, unless told to leave
    // requests pending (a host that resizes its window later).
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    // Runs the loop on this thread for the given time: every registered
    // descriptor that is ready, every timer that is due.
    void pump (std::chrono::milliseconds duration);

    // How many descriptors the plug-in has registered with the loop.
    std::size_t registeredDescriptors() const { return handlers.size(); }

    bool answerResizes = true;
    // The last size a view asked for through resizeView.
    Steinberg::ViewRect lastRequest {};

private:
    using Clock = std::chrono::steady_clock;

    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point last;
    };

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};
