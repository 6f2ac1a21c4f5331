#pragma once

// Counts what a thread does inside a real-time section that it must never do:
// wait for a lock (a pthread mutex or rwlock, which every framework and
// standard-library lock comes down to) or touch the heap. Try-locks, which
// never wait, are counted apart. The test executable interposes those C
// library entry points (every allocation function: malloc, calloc, realloc,
// reallocarray, free, aligned_alloc, posix_memalign, memalign, valloc,
// pvalloc) and replaces every form of operator new and delete, so calls from
// the framework, the standard library, the modules it loads and our own code
// are all seen. RealtimeWatchTest proves it for each one.
//
// Sanitizer runtimes interpose the same functions. Under a sanitizer the heap
// is watched through the runtime's allocator hooks instead, and locks are not
// watched at all: watchesLocks() is false and lock counts stay 0.
namespace RealtimeWatch
{
bool watchesLocks() noexcept;

// Marks the current thread as inside a real-time section for the scope's life.
class Scope
{
public:
    Scope() noexcept;
    ~Scope();
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};

struct Counts
{
    long locks = 0;    // calls that wait for a lock held elsewhere
    long tryLocks = 0; // attempts that return at once when the lock is held
    long heapCalls = 0;
};

// Totals over every thread since the last reset.
Counts counts() noexcept;
void reset() noexcept;
} // namespace RealtimeWatch
