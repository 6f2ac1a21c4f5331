// The resets a host makes from its audio thread, timed and counted through
// the built VST3 module as a real-time host drives it: one thread, pinned to
// one CPU, at real-time priority where the system allows it, 64-sample
// blocks. For each sequence and rate it prints the heap calls and minor page
// faults the sequence makes, its median and worst time over the repetitions,
// and the median and worst of the five process() calls after it (the rings'
// first reads after a reset). Between repetitions a hundred blocks of a deep,
// slow vibrato go through the rings. The first repetition comes right after
// activation, as the first locate after a project opens does.
//
//   VeltranoResetBench [repetitions]       (default 50)
//
// VELTRANO_VST3_MODULE names another module to load (an older build, say).
// With --markers each measured sequence is framed by a failing write to
// file descriptor -1 naming it, so that a system call trace
// (bench/compare_resets.sh runs one under strace) can be cut into sequences.
// Rows are tab-separated: sequence, rate, heap calls (median, worst), minor
// faults (median, worst), time in microseconds (median, worst), next five
// process() calls in microseconds (median, worst).

#include "hosting/RealtimeWatch.h"
#include "hosting/BuiltModule.h"
#include "hosting/HostParameterChanges.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ParameterIds.h"
#include "hosting/Vst3ProcessLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using vst3ids::depthId;
using vst3ids::rateId;
constexpr int32 blockSize = 64;
bool markers = false;

void mark (const std::string& text)
{
    if (markers)
    {
        // Fails at once; a system call trace shows the text.
        [[maybe_unused]] const auto ignored = write (-1, text.data(), text.size());
    }
}

long minorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double microsecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
}

template <typename T>
T medianOf (std::vector<T> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename T>
T worstOf (const std::vector<T>& values)
{
    return *std::max_element (values.begin(), values.end());
}

std::string realtimeSetup()
{
    // The CPU this thread is on now, alone.
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (sched_getcpu(), &one);
    const bool pinned = sched_setaffinity (0, sizeof (one), &one) == 0;

    sched_param priority {};
    priority.sched_priority = 70;
    const bool fifo = sched_setscheduler (0, SCHED_FIFO, &priority) == 0;

    return std::string (pinned ? "pinned" : "not pinned") + ", " + (fifo ? "SCHED_FIFO 70" : "normal priority");
}

struct Sequence
{
    const char* name;
    std::function<void (Vst3Instance&, double rate)> run;
    bool changesRate = false;
};

void setupAt (Vst3Instance& instance, double rate)
{
    ProcessSetup setup { kRealtime, kSample32, blockSize, rate };
    instance.processor().setupProcessing (setup);
}
} // namespace

int main (int argc, char** argv)
{
    int repetitions = 50;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--markers") == 0)
            markers = true;
        else
            repetitions = std::max (1, std::atoi (argv[i]));
    }

    const auto how = realtimeSetup();
    std::printf ("# module %s\n# %s, %d repetitions, blocks of %d\n", builtModulePath().c_str(), how.c_str(),
                 repetitions, blockSize);
    std::printf ("sequence\trate\theap\theapWorst\tfaults\tfaultsWorst\tmedianUs\tworstUs\tnext5MedianUs\tnext5WorstUs\n");

    const Sequence sequences[] = {
        { "setProcessing pair",
          [] (Vst3Instance& i, double) {
              i.processor().setProcessing (false);
              i.processor().setProcessing (true);
          } },
        { "setActive pair",
          [] (Vst3Instance& i, double) {
              i.component().setActive (false);
              i.component().setActive (true);
          } },
        { "Ardour's flush",
          [] (Vst3Instance& i, double) {
              i.processor().setProcessing (false);
              i.component().setActive (false);
              i.component().setActive (true);
              i.processor().setProcessing (true);
          } },
        { "rate change from 44.1 kHz",
          [] (Vst3Instance& i, double rate) {
              i.processor().setProcessing (false);
              i.component().setActive (false);
              setupAt (i, rate);
              i.component().setActive (true);
              i.processor().setProcessing (true);
          },
          true },
    };

    for (const double rate : { 48000.0, 96000.0, 192000.0 })
    {
        for (const auto& sequence : sequences)
        {
            // A new instance for each, so the first repetition meets rings
            // just obtained from the system.
            Vst3Instance instance (builtModule());
            // The rate change starts lower, so its first repetition must
            // grow the rings.
            Vst3ProcessLoop loop (instance, kRealtime, blockSize, sequence.changesRate ? 44100.0 : rate);
            if (! loop.isReady())
            {
                std::fprintf (stderr, "the module did not accept %.0f Hz\n", rate);
                return 1;
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    loop.input (ch)[i] = 0.25f * (float) ((i * 7 + ch * 3) % 17) / 17.0f;

            HostParameterChanges deep;
            deep.add (depthId, 1.0);
            deep.add (rateId, 0.0);
            loop.process (&deep);

            std::vector<long> heap, faults;
            std::vector<double> times, next;

            for (int rep = 0; rep < repetitions; ++rep)
            {
                if (rep > 0)
                    for (int block = 0; block < 100; ++block)
                        loop.process (nullptr);

                if (sequence.changesRate)
                {
                    instance.processor().setProcessing (false);
                    instance.component().setActive (false);
                    setupAt (instance, 44100.0);
                    instance.component().setActive (true);
                    instance.processor().setProcessing (true);
                    for (int block = 0; block < 100; ++block)
                        loop.process (nullptr);
                }

                const auto label = std::string (sequence.name) + " " + std::to_string ((int) rate);
                RealtimeWatch::reset();
                const long faultsBefore = minorFaults();
                mark ("begin " + label);
                const auto start = std::chrono::steady_clock::now();
                {
                    RealtimeWatch::Scope section;
                    sequence.run (instance, rate);
                }
                times.push_back (microsecondsSince (start));
                mark ("end " + label);
                faults.push_back (minorFaults() - faultsBefore);
                heap.push_back (RealtimeWatch::counts().heapCalls);

                for (int block = 0; block < 5; ++block)
                {
                    const auto blockStart = std::chrono::steady_clock::now();
                    loop.process (nullptr);
                    next.push_back (microsecondsSince (blockStart));
                }
            }

            std::printf ("%s\t%.0f\t%ld\t%ld\t%ld\t%ld\t%.1f\t%.1f\t%.1f\t%.1f\n", sequence.name, rate, medianOf (heap),
                         worstOf (heap), medianOf (faults), worstOf (faults), medianOf (times), worstOf (times),
                         medianOf (next), worstOf (next));
            std::fflush (stdout);
        }
    }
    return 0;
}
