/*
 * One loop on the calling thread fills free slots with worker threads, sleeps until a worker
 * signals or 100 ms pass, collects what has finished and redraws the bar; it ends when no job runs
 * and no entry is left. A worker and the loop share one Running record: the outcome and its
 * finished flag pass under a mutex, while the progress is read as the render goes on. Refused
 * entries get no thread and go straight to the same report.
 */
#include "tools/BatchRunner.h"

#include "tools/TerminalProgress.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace
{
constexpr const char* programName = "veltrano-render";

struct Running
{
    const BatchRunner::Entry* entry = nullptr;
    double probedSeconds = 0.0;
    std::unique_ptr<VeltranoAudioProcessor> processor;
    RenderJob::Progress progress;
    RenderJob::Outcome outcome;
    bool finished = false; // guarded by the runner's mutex
    std::thread thread;
};
} // namespace

int BatchRunner::run (const std::vector<Entry>& entries,
                      int jobs,
                      const ProcessorFactory& makeProcessor,
                      const juce::String& parameterSummary,
                      std::ostream& out,
                      std::ostream& err,
                      bool showProgress)
{
    TerminalProgress bar (err, showProgress);
    int failures = 0;

    // Called from this thread alone, so the failure count needs no lock. The bar is cleared first
    // so that a printed line does not land in the middle of it.
    const auto report = [&] (const RenderJob::Outcome& outcome) {
        bar.clear();
        if (outcome.written.isNotEmpty())
            out << outcome.written << "\n"
                << std::flush;
        if (! outcome.succeeded())
        {
            err << programName << ": " << outcome.error << "\n"
                << std::flush;
            ++failures;
        }
    };

    // The lengths from the headers make the time left known from the start.
    std::vector<double> probed (entries.size(), 0.0);
    double totalSeconds = 0.0;
    if (showProgress)
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].refusal.isEmpty())
                totalSeconds += (probed[i] = std::max (0.0, RenderJob::probeSeconds (entries[i].task)));

    std::mutex mutex;
    std::condition_variable someFinished;
    // A list, because each thread holds a reference to its own element: adding jobs or erasing
    // others must not move it, as a vector could.
    std::list<Running> running;
    size_t next = 0;
    int started = 0;
    double secondsFinished = 0.0, secondsRendered = 0.0;
    const auto startTime = std::chrono::steady_clock::now();

    for (;;)
    {
        // At least one slot, or a jobs value of 0 would leave nothing running and end the loop
        // with the entries unrendered.
        while ((int) running.size() < std::max (1, jobs) && next < entries.size())
        {
            const auto& entry = entries[next];
            const auto probedSeconds = probed[next++];
            if (entry.refusal.isNotEmpty())
            {
                report ({ {}, entry.refusal });
                continue;
            }

            ++started;
            auto& job = running.emplace_back();
            job.entry = &entry;
            job.probedSeconds = probedSeconds;
            job.processor = makeProcessor();
            job.thread = std::thread ([&job, &mutex, &someFinished, &parameterSummary] {
                auto outcome = RenderJob::run (job.entry->task, *job.processor, parameterSummary, job.progress);
                const std::lock_guard<std::mutex> lock (mutex);
                job.outcome = std::move (outcome);
                job.finished = true;
                someFinished.notify_one();
            });
        }

        if (running.empty())
            break;

        {
            std::unique_lock<std::mutex> lock (mutex);
            someFinished.wait_for (lock, std::chrono::milliseconds (100),
                                   [&] { return std::any_of (running.begin(), running.end(), [] (const Running& r) { return r.finished; }); });
        }

        for (auto it = running.begin(); it != running.end();)
        {
            bool finished = false;
            {
                const std::lock_guard<std::mutex> lock (mutex);
                finished = it->finished;
            }
            if (! finished)
            {
                ++it;
                continue;
            }

            // After the join the outcome can be read without the lock. Erasing the record with its
            // thread still joinable would terminate the program.
            it->thread.join();
            report (it->outcome);
            secondsFinished += it->probedSeconds;
            secondsRendered += it->progress.secondsDone.load();
            it = running.erase (it); // the processor goes with it, on this thread
        }

        if (showProgress && ! running.empty())
        {
            double done = secondsFinished, rendered = secondsRendered;
            for (const auto& job : running)
            {
                // Capped so that a render longer than its probed length does not overfill the bar:
                // 12 s done of 10 probed count as 10 here but as 12 for the speed.
                done += std::min (job.progress.secondsDone.load(), job.probedSeconds);
                rendered += job.progress.secondsDone.load();
            }

            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - startTime).count();
            const auto speed = elapsed > 0.2 ? rendered / elapsed : 0.0;
            // With 100 s in total and 40 s done and rendered after 4 s, speed is 10 and left is 6.
            // Without a speed yet, left stays at -1 for no estimate; with one, the call below
            // holds it at 0 or above.
            const auto left = speed > 0.0 ? (totalSeconds - done) / speed : -1.0;

            auto label = running.back().entry->label;
            if (entries.size() > 1)
                label << " (" << started << " of " << (int) entries.size() << ")";
            bar.update (label, totalSeconds > 0.0 ? done / totalSeconds : 0.0, speed, std::max (left, speed > 0.0 ? 0.0 : -1.0));
        }
    }

    bar.finish();
    return failures;
}
