/*
 * Keeps up to a set number of render jobs going, each on a thread of its own, while the calling
 * thread starts them, waits, joins, reports and draws the progress bar. Control circles between
 * starting, waiting and collecting until no job is left running. The calling thread alone adds and
 * removes jobs in the shared list; a worker touches just its own element and signals its end
 * through a flag under the mutex. Both streams and all the totals stay with the calling thread, so
 * they need no lock.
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

// One job under way. The worker holds a reference to it, so it has to stay at the same address
// until its thread is joined.
struct Running
{
    const BatchRunner::Entry* entry = nullptr;
    double probedSeconds = 0.0;
    std::unique_ptr<VeltranoAudioProcessor> processor;
    RenderJob::Progress progress;
    // Written by the worker under the mutex and read after the join, so the reader takes no lock.
    RenderJob::Outcome outcome;
    bool finished = false; // guarded by the batch's mutex
    std::thread thread;
};

// One run of BatchRunner::run: the entries still to start, the jobs under way
// and what the progress bar needs to know of both.
class Batch
{
public:
    Batch (const std::vector<BatchRunner::Entry>& entriesToRender,
           int jobsAtOnce,
           const BatchRunner::ProcessorFactory& processorFactory,
           const juce::String& summary,
           std::ostream& outStream,
           std::ostream& errStream,
           bool drawsProgress)
        : entries (entriesToRender),
          jobs (std::max (1, jobsAtOnce)),
          makeProcessor (processorFactory),
          parameterSummary (summary),
          out (outStream),
          err (errStream),
          showProgress (drawsProgress),
          bar (errStream, drawsProgress),
          probed (entries.size(), 0.0)
    {
    }

    int run()
    {
        if (showProgress)
            probeLengths();
        // Taken after probing, so that reading headers doesn't lower the speed shown.
        startTime = std::chrono::steady_clock::now();

        // With at least one job allowed, startJobs leaves the list empty only when no entry is
        // left, even if the last ones were all refused; an empty list therefore means the batch is
        // done.
        for (startJobs(); ! running.empty(); startJobs())
        {
            waitForAnyToFinish();
            collectFinished();
            if (showProgress && ! running.empty())
                drawProgress();
        }

        bar.finish();
        return failures;
    }

private:
    // The lengths from the headers make the time left known from the start.
    void probeLengths()
    {
        // Refused entries keep a length of 0 and so add nothing to the total.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].refusal.isEmpty())
                totalSeconds += (probed[i] = std::max (0.0, RenderJob::probeSeconds (entries[i].task)));
    }

    // Up to the number of jobs at once; a refused entry is reported in its
    // turn without taking a job.
    void startJobs()
    {
        while ((int) running.size() < jobs && next < entries.size())
        {
            const auto& entry = entries[next];
            const auto probedSeconds = probed[next++];
            if (entry.refusal.isNotEmpty())
                report ({ {}, entry.refusal });
            else
                start (entry, probedSeconds);
        }
    }

    // The processor is made here, on the calling thread; the job's thread only
    // renders with it.
    void start (const BatchRunner::Entry& entry, double probedSeconds)
    {
        ++started;
        // A std::list never moves its elements, so this reference, which the thread captures,
        // survives later additions and the removal of other jobs.
        auto& job = running.emplace_back();
        job.entry = &entry;
        job.probedSeconds = probedSeconds;
        job.processor = makeProcessor();
        job.thread = std::thread ([this, &job] {
            auto outcome = RenderJob::run (job.entry->task, *job.processor, parameterSummary, job.progress);
            const std::lock_guard<std::mutex> lock (mutex);
            job.outcome = std::move (outcome);
            job.finished = true;
            someFinished.notify_one();
        });
    }

    // Wakes at least every 100 ms, to keep the progress bar moving.
    void waitForAnyToFinish()
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The condition is tested before sleeping, so a job that finished before this call is not
        // missed.
        someFinished.wait_for (lock, std::chrono::milliseconds (100),
                               [this] { return std::any_of (running.begin(), running.end(), [] (const Running& r) { return r.finished; }); });
    }

    void collectFinished()
    {
        for (auto it = running.begin(); it != running.end();)
        {
            if (! hasFinished (*it))
            {
                ++it;
                continue;
            }

            // Must come before the erase: destroying a std::thread that is still joinable ends the
            // program.
            it->thread.join();
            report (it->outcome);
            // The whole probed length counts as done even if the job stopped early, while the
            // speed counts what was really rendered. A 60 s file that fails at 10 s adds 60 to the
            // one and 10 to the other.
            secondsFinished += it->probedSeconds;
            secondsRendered += it->progress.secondsDone.load();
            it = running.erase (it); // the processor goes with it, on this thread
        }
    }

    bool hasFinished (const Running& job)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return job.finished;
    }

    void drawProgress()
    {
        double done = secondsFinished, rendered = secondsRendered;
        for (const auto& job : running)
        {
            // Capped at the probed length, so that a job running past it can't push the bar beyond
            // its share.
            done += std::min (job.progress.secondsDone.load(), job.probedSeconds);
            rendered += job.progress.secondsDone.load();
        }

        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - startTime).count();
        // No speed in the first 0.2 s, when the quotient would jump about; the time left is then
        // -1. Later, with 300 s in total and 60 s done and rendered after 2 s, the speed is 30 and
        // the time left 8 s.
        const auto speed = elapsed > 0.2 ? rendered / elapsed : 0.0;
        const auto left = speed > 0.0 ? (totalSeconds - done) / speed : -1.0;

        // The job started last; the list must not be empty, which run() checks before drawing.
        auto label = running.back().entry->label;
        if (entries.size() > 1)
            label << " (" << started << " of " << (int) entries.size() << ")";
        bar.update (label, totalSeconds > 0.0 ? done / totalSeconds : 0.0, speed, std::max (left, speed > 0.0 ? 0.0 : -1.0));
    }

    void report (const RenderJob::Outcome& outcome)
    {
        // The bar is taken off the terminal first, so that the lines below don't run into it.
        bar.clear();
        if (outcome.written.isNotEmpty())
            out << outcome.written << "\n"
                << std::flush;
        if (! outcome.succeeded())
        {
            err << programName << ": " << outcome.error << "\n"
                << std::flush;
            // Refused entries come through here too, so they count as failures.
            ++failures;
        }
    }

    // References to the caller's objects, which must outlive the batch; it lives only within the
    // call to BatchRunner::run.
    const std::vector<BatchRunner::Entry>& entries;
    const int jobs;
    const BatchRunner::ProcessorFactory& makeProcessor;
    const juce::String& parameterSummary;
    std::ostream& out;
    std::ostream& err;
    const bool showProgress;

    TerminalProgress bar;
    std::vector<double> probed; // each entry's length from its header, with showProgress
    double totalSeconds = 0.0;
    std::chrono::steady_clock::time_point startTime;

    std::mutex mutex;
    std::condition_variable someFinished;
    std::list<Running> running;
    size_t next = 0;
    int started = 0, failures = 0;
    double secondsFinished = 0.0, secondsRendered = 0.0;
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
    return Batch (entries, jobs, makeProcessor, parameterSummary, out, err, showProgress).run();
}
