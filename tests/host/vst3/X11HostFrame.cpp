/*
 * Plays the host for an embedded view on a single thread: the view registers descriptors and
 * timers here, and pump polls them and makes the callbacks. Registering only adds to a list, so no
 * handler is called until the host pumps. Handlers are stored without addRef, so they must be
 * unregistered before they are destroyed.
 */
#include "X11HostFrame.h"

#include <poll.h>

#include <algorithm>

using namespace Steinberg;

// The host defines these interfaces' IDs itself, as the SDK's own host
// sources do for the others.
namespace Steinberg
{
DEF_CLASS_IID (IPlugFrame)
namespace Linux
{
DEF_CLASS_IID (IRunLoop)
}
} // namespace Steinberg

tresult PLUGIN_API HostFrame::queryInterface (const TUID iid, void** object)
{
    // Both bases derive from FUnknown, so one has to be picked for it. The casts matter because
    // each base sits at its own address within the object.
    if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        *object = static_cast<IPlugFrame*> (this);
    else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        *object = static_cast<Linux::IRunLoop*> (this);
    else
        return (*object = nullptr, kNoInterface);

    return kResultOk;
}

tresult PLUGIN_API HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    // Recorded first, so the request is kept whether or not the view is then told to take the
    // size.
    lastRequest = *newSize;
    return answerResizes ? view->onSize (newSize) : kResultTrue;
}

tresult PLUGIN_API HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    handlers.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Drops every descriptor registered for this handler; a handler that isn't listed is no error.
    handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                    handlers.end());
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // Counting starts at registration, so the first call comes after a full interval.
    timers.push_back ({ handler, std::chrono::milliseconds (milliseconds), Clock::now() });
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                  timers.end());
    return kResultTrue;
}

void HostFrame::pump (std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;

    while (Clock::now() < end)
    {
        // A callback may register or unregister handlers: work on a copy.
        const auto current = handlers;
        std::vector<pollfd> fds;
        for (const auto& h : current)
            fds.push_back ({ h.fd, POLLIN, 0 });

        // Waiting at most 5 ms keeps the timers and the end time checked while the descriptors are
        // quiet. With no descriptors this is just a short sleep.
        poll (fds.data(), (nfds_t) fds.size(), 5);

        for (std::size_t i = 0; i < fds.size(); ++i)
            if ((fds[i].revents & POLLIN) != 0)
                current[i].handler->onFDIsSet (fds[i].fd);

        // Walks a copy, since onTimer may change the list, and so writes the new time to the live
        // entries by handler. The next interval runs from the callback's return: a 20 ms timer
        // that finishes at 27 ms is due again at 47 ms.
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
