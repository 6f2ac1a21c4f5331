// What an instance costs a host that loads many: the time to create and
// activate each one through the built VST3 module, and the memory each one
// keeps once it has processed a full ring's worth of audio. Prints one table.
//
//   VeltranoInstanceBench [instances] [sample rate ...]
//
// Defaults: 16 instances at 48000, 96000 and 192000 Hz, blocks of 512. The
// first instance of the process is timed on its own: it pays for loading the
// framework's shared state, which later instances reuse.

#include "hosting/BuiltModule.h"
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3ProcessLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace
{
constexpr int blockSize = 512;

// Resident memory of this process, in bytes.
double residentBytes()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters {};
    GetProcessMemoryInfo (GetCurrentProcess(), &counters, sizeof (counters));
    return (double) counters.WorkingSetSize;
#else
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
#endif
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

struct Active
{
    std::unique_ptr<Vst3Instance> instance;
    std::unique_ptr<Vst3ProcessLoop> loop;
};

[[noreturn]] void failWith (const char* what, double sampleRate)
{
    std::fprintf (stderr, "%s at %.0f Hz\n", what, sampleRate);
    std::exit (1);
}

// Every sample of the last block's output on both channels is clearly not
// silence (default settings pass the input through at its level).
bool audibleOnBothChannels (Vst3ProcessLoop& loop)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            if (! (std::fabs (loop.output (ch)[i]) > 0.01f))
                return false;
    return true;
}

Active createAndActivate (double sampleRate)
{
    Active a;
    a.instance = std::make_unique<Vst3Instance> (builtModule());
    a.loop = std::make_unique<Vst3ProcessLoop> (*a.instance, Steinberg::Vst::kRealtime, blockSize, sampleRate);
    if (! a.loop->isReady())
        failWith ("an instance did not accept its setup", sampleRate);
    return a;
}

struct Row
{
    double sampleRate, createMs, medianMs, activeBytes, processedBytes;
};

// Creates and activates the instances one after the other, then runs a
// little more than the longest delay (5 s) of audio through each, so every
// page of its rings has been written.
Row measure (int count, double sampleRate)
{
    std::vector<Active> instances;
    std::vector<double> times;
    instances.reserve ((size_t) count);

    const double before = residentBytes();
    for (int i = 0; i < count; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        instances.push_back (createAndActivate (sampleRate));
        times.push_back (millisecondsSince (start));
    }
    const double afterActivation = residentBytes();

    const int blocks = (int) (5.2 * sampleRate / blockSize) + 1;
    for (auto& a : instances)
    {
        for (int ch = 0; ch < 2; ++ch)
            std::fill (a.loop->input (ch), a.loop->input (ch) + blockSize, 0.25f);
        for (int b = 0; b < blocks; ++b)
            if (a.loop->process (nullptr) != Steinberg::kResultTrue)
                failWith ("process() failed", sampleRate);
        // A module that processed nothing would leave its ring pages
        // untouched and look cheap: the audio must have come through.
        if (! audibleOnBothChannels (*a.loop))
            failWith ("process() gave no audio on both channels", sampleRate);
    }
    const double afterProcessing = residentBytes();

    double total = 0.0;
    for (double t : times)
        total += t;
    std::sort (times.begin(), times.end());

    return { sampleRate, total / count, times[times.size() / 2], (afterActivation - before) / count,
             (afterProcessing - before) / count };
}
} // namespace

int main (int argc, char** argv)
{
    const int count = argc > 1 ? std::max (1, std::atoi (argv[1])) : 16;
    std::vector<double> rates;
    for (int i = 2; i < argc; ++i)
        rates.push_back (std::atof (argv[i]));
    if (rates.empty())
        rates = { 48000.0, 96000.0, 192000.0 };

    // The first instance loads what every later one shares.
    const auto start = std::chrono::steady_clock::now();
    {
        auto first = createAndActivate (rates.front());
    }
    const double firstMs = millisecondsSince (start);

    std::printf ("first instance of the process: %.2f ms (created and activated at %.0f Hz)\n", firstMs, rates.front());
    std::printf ("%d instances each, blocks of %d\n", count, blockSize);
    std::printf ("%10s %18s %18s %20s %22s\n", "rate Hz", "create+activate ms", "median ms", "MB each, activated",
                 "MB each, 5.2 s later");
    for (double rate : rates)
    {
        const auto row = measure (count, rate);
        std::printf ("%10.0f %18.2f %18.2f %20.3f %22.3f\n", row.sampleRate, row.createMs, row.medianMs,
                     row.activeBytes / 1.0e6, row.processedBytes / 1.0e6);
    }
    return 0;
}
