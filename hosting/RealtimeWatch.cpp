/*
 * Counts lock and heap calls made while the calling thread is inside a Scope. Each intercepted
 * entry point first calls a note function, which adds to a shared counter only if the thread's
 * section depth is above zero, and then passes the call to the real implementation. In a sanitizer
 * build the interception is replaced by the runtime's allocation hooks, which feed the heap
 * counter alone. Depth belongs to each thread, while the three counters are shared by the whole
 * process.
 */
#include "hosting/RealtimeWatch.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELTRANO_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Both branches define the same value, so meeting both is not a redefinition error. If neither
// applies the name stays undefined, which #if reads as 0.
#define VELTRANO_UNDER_SANITIZER 1
#endif

namespace
{
// A depth instead of a flag, so that leaving an inner Scope does not end the outer one. Being
// thread-local, it keeps calls on other threads out of the counts.
thread_local int sectionDepth = 0;
std::atomic<long> lockCount { 0 };
std::atomic<long> tryLockCount { 0 };
std::atomic<long> heapCount { 0 };

inline void noteLock() noexcept
{
    // Relaxed order is enough because the counter guards no other data; only the total matters.
    if (sectionDepth > 0)
        lockCount.fetch_add (1, std::memory_order_relaxed);
}

inline void noteTryLock() noexcept
{
    if (sectionDepth > 0)
        tryLockCount.fetch_add (1, std::memory_order_relaxed);
}

inline void noteHeap() noexcept
{
    if (sectionDepth > 0)
        heapCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace RealtimeWatch
{
#if VELTRANO_UNDER_SANITIZER
bool watchesLocks() noexcept
{
    return false;
}
#else
bool watchesLocks() noexcept
{
    return true;
}
#endif

Scope::Scope() noexcept
{
    ++sectionDepth;
}
Scope::~Scope() { --sectionDepth; }

Counts counts() noexcept
{
    // Three separate loads, not one snapshot: calls made by other threads meanwhile may show in
    // one number and not in another.
    return { lockCount.load(), tryLockCount.load(), heapCount.load() };
}

void reset() noexcept
{
    // Clears the totals only. Section depth is left alone, so a Scope that is open now goes on
    // counting from zero.
    lockCount = 0;
    tryLockCount = 0;
    heapCount = 0;
}
} // namespace RealtimeWatch

#if VELTRANO_UNDER_SANITIZER
#include <cstddef>

// Every sanitizer runtime (clang's and GCC's) has it, though GCC ships no
// header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, size_t),
                                                          void (*onRelease) (const volatile void*));

namespace
{
// The runtime calls these for every allocation and release it serves.
void onAllocation (const volatile void*, size_t) { noteHeap(); }
void onRelease (const volatile void* p)
{
    // Releasing null does no heap work, so it is not counted; the wrappers in the other branch
    // keep the same rule.
    if (p != nullptr)
        noteHeap();
}

// The variable exists for its initialiser, which installs the hooks during static initialisation.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
} // namespace
#else
#include <dlfcn.h>
#include <pthread.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

// glibc's own allocator entry points, so the wrappers below need no dlsym
// (which may itself allocate).
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void* __libc_valloc (size_t);
extern "C" void* __libc_pvalloc (size_t);
extern "C" void __libc_free (void*);

namespace
{
// Finds the definition that follows this one in the library search order, which is the real
// function. An ordinary call by name would come back to the wrapper and recurse without end.
template <typename Function>
Function next (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

bool isPowerOfTwo (size_t n) noexcept
{
    // Subtracting 1 flips the lowest set bit and those below it, so the AND is zero only if there
    // was a single bit: 16 & 15 is 0, but 24 & 23 is 16.
    return n != 0 && (n & (n - 1)) == 0;
}

// What a throwing operator new does when the heap has nothing: the new
// handler, or bad_alloc.
template <typename Allocate>
void* allocateOrThrow (Allocate allocate)
{
    // A new handler that returns may have freed memory, so the allocation is tried again. The loop
    // ends with a block, with bad_alloc once no handler is installed, or with whatever the handler
    // throws.
    for (;;)
    {
        if (void* p = allocate())
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* alignedAllocation (size_t size, std::align_val_t alignment) noexcept
{
    // A request for 0 bytes becomes 1, because operator new must return a distinct block even
    // then, and a null result can thus be read as failure alone.
    return __libc_memalign ((size_t) alignment, size == 0 ? 1 : size);
}

void* plainAllocation (size_t size) noexcept
{
    return __libc_malloc (size == 0 ? 1 : size);
}

void release (void* p) noexcept
{
    // Shared by free and all forms of operator delete, so each release is counted in this one
    // place.
    if (p != nullptr)
        noteHeap();
    __libc_free (p);
}
} // namespace

// C linkage gives these functions the exact symbol names that callers of the C library are bound
// to.
extern "C"
{
void* malloc (size_t size)
{
    noteHeap();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteHeap();
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    // Counted as one call, even when the block has to be moved.
    noteHeap();
    return __libc_realloc (p, size);
}

// glibc's reallocarray reaches its allocator without passing through realloc.
void* reallocarray (void* p, size_t count, size_t size)
{
    noteHeap();
    // Dividing tests for overflow without causing it. With a 64-bit size_t, a count of 2^63 and a
    // size of 2 would wrap to 0 bytes; here 2^63 exceeds SIZE_MAX / 2, so the call fails and p
    // stays valid.
    if (size != 0 && count > SIZE_MAX / size)
    {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc (p, count * size);
}

// The aligned entry points: a vector of AVX lanes, an over-aligned type's new,
// a page for a ring come through these, not malloc.
void* aligned_alloc (size_t alignment, size_t size)
{
    noteHeap();
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteHeap();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteHeap();
    // The alignment must be a power of two and a multiple of the pointer size: with 8-byte
    // pointers 16 passes, while 4 and 24 are refused. Errors are returned as the result and
    // *result is left unwritten.
    if (! isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

void* valloc (size_t size)
{
    noteHeap();
    return __libc_valloc (size);
}

void* pvalloc (size_t size)
{
    noteHeap();
    return __libc_pvalloc (size);
}

void free (void* p)
{
    release (p);
}

int pthread_mutex_lock (pthread_mutex_t* m)
{
    // Looked up on the first call and kept, so later calls skip the symbol search.
    static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    // Noted before the call and whether or not the lock is free, so an uncontended lock counts as
    // well.
    noteLock();
    return real (m);
}

int pthread_mutex_trylock (pthread_mutex_t* m)
{
    static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    // Attempts are counted whatever their outcome, including those that find the mutex held.
    noteTryLock();
    return real (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    // Readers count as waiting calls too, since a writer can hold them up.
    noteLock();
    return real (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    noteLock();
    return real (l);
}
} // extern "C"

// Every form of the C++ allocation functions, counted once each and served by
// glibc's allocator straight away (the library's own would come back through
// malloc or aligned_alloc and count twice). The executable exports them, so
// they replace the standard library's for the modules it loads too.
void* operator new (size_t size)
{
    noteHeap();
    // The note stands outside the retry loop, so one new expression counts once however many
    // attempts it takes.
    return allocateOrThrow ([size] { return plainAllocation (size); });
}

void* operator new[] (size_t size)
{
    noteHeap();
    return allocateOrThrow ([size] { return plainAllocation (size); });
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteHeap();
    // Failure comes back as null straight away, without consulting the new handler.
    return plainAllocation (size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    noteHeap();
    return plainAllocation (size);
}

void* operator new (size_t size, std::align_val_t alignment)
{
    noteHeap();
    // The lambda copies size and alignment, so each retry asks for the same block.
    return allocateOrThrow ([=] { return alignedAllocation (size, alignment); });
}

void* operator new[] (size_t size, std::align_val_t alignment)
{
    noteHeap();
    return allocateOrThrow ([=] { return alignedAllocation (size, alignment); });
}

void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteHeap();
    return alignedAllocation (size, alignment);
}

void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteHeap();
    return alignedAllocation (size, alignment);
}

// Size and alignment arguments are ignored: __libc_free takes only the pointer, and it accepts
// blocks from both __libc_malloc and __libc_memalign.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, size_t) noexcept { release (p); }
void operator delete[] (void* p, size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
#endif
