// Before a Linux host's run loop takes over, the plug-in wrappers run the
// framework's messages on a thread of their own, and the host's threads
// create and delete editors under MessageManagerLock. Many host threads take
// the lock at once while that thread dispatches: each must get it, alone,
// and every hand-over between a host thread and the message thread runs
// under ThreadSanitizer in CI. (The message thread could once still be
// signalling a lock whose owner had already left and destroyed it; that
// window is a few instructions wide and this run does not reliably hit it.)
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace juce
{
// The message loop's single step, as the plug-in wrappers use it on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

TEST (MessageThreadLock, HostThreadsTakeItInTurnWhileTheFrameworksThreadDispatches)
{
    auto* messageManager = juce::MessageManager::getInstance();
    std::atomic<bool> dispatching { false }, stop { false };

    // Dispatches without pausing, so that it answers a lock request as soon
    // as it can: the host thread asking is then often still on its way to
    // waiting for the answer, where the fault lay.
    std::thread frameworkThread ([&] {
        messageManager->setCurrentThreadAsMessageThread();
        dispatching = true;

        while (! stop)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::yield();
    });

    while (! dispatching)
        std::this_thread::yield();

    // More threads than cores, so that a host thread is now and then
    // preempted between asking and waiting.
    const auto hostThreads = 2 * (int) std::max (2u, std::thread::hardware_concurrency());
    constexpr int locksEach = 1000;
    std::atomic<int> holding { 0 }, mostAtOnce { 0 }, gained { 0 };
    std::vector<std::thread> hosts;

    for (int t = 0; t < hostThreads; ++t)
        hosts.emplace_back ([&] {
            for (int i = 0; i < locksEach; ++i)
            {
                const juce::MessageManagerLock lock;

                if (! lock.lockWasGained())
                    continue;

                ++gained;
                const auto now = ++holding;
                for (auto most = mostAtOnce.load(); now > most && ! mostAtOnce.compare_exchange_weak (most, now);)
                {
                }
                --holding;
            }
        });

    for (auto& host : hosts)
        host.join();

    stop = true;
    frameworkThread.join();
    messageManager->setCurrentThreadAsMessageThread();

    EXPECT_EQ (gained.load(), hostThreads * locksEach);
    EXPECT_EQ (mostAtOnce.load(), 1);
}
