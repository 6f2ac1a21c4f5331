// The watch itself: every way code reaches the heap is counted inside a
// section, from this executable and from a module loaded as hosts load the
// plug-in, and nothing is counted outside one. A watch that missed an entry
// point would let the realtime suites pass over an allocation it never saw.
#include "hosting/RealtimeWatch.h"

#include "hosting/BuiltModule.h"
#include "hosting/Vst3Instance.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

namespace
{
struct alignas (32) EightLanes
{
    float lane[8];
};

// Stores each pointer where the compiler must assume it is read, so that no
// allocation in the table is optimised away.
void* volatile escaped;

template <typename Function>
Function opaque (Function f)
{
    volatile Function v = f;
    return v;
}

struct EntryPoint
{
    const char* name;
    std::function<void()> call; // allocates and frees once
};

const EntryPoint entryPoints[] = {
    { "malloc", [] { std::free (escaped = opaque (&std::malloc) (24)); } },
    { "calloc", [] { std::free (escaped = opaque (&std::calloc) (3, 8)); } },
    { "realloc", [] { std::free (escaped = opaque (&std::realloc) (nullptr, 24)); } },
    { "reallocarray", [] { std::free (escaped = opaque (&reallocarray) (nullptr, 3, 8)); } },
    { "aligned_alloc", [] { std::free (escaped = opaque (&std::aligned_alloc) (64, 256)); } },
    { "posix_memalign",
      [] {
          void* p = nullptr;
          ASSERT_EQ (opaque (&posix_memalign) (&p, 64, 256), 0);
          std::free (escaped = p);
      } },
    { "memalign", [] { std::free (escaped = opaque (&memalign) (64, 256)); } },
    { "valloc", [] { std::free (escaped = opaque (&valloc) (100)); } },
    { "pvalloc", [] { std::free (escaped = opaque (&pvalloc) (100)); } },
    { "new", [] { delete static_cast<int*> (escaped = new int (3)); } },
    { "new[], sized delete[]", [] { delete[] static_cast<char*> (escaped = new char[40]); } },
    { "new (nothrow)", [] { delete static_cast<int*> (escaped = new (std::nothrow) int (3)); } },
    { "new[] (nothrow)", [] { delete[] static_cast<char*> (escaped = new (std::nothrow) char[40]); } },
    { "new of an over-aligned type", [] { delete static_cast<EightLanes*> (escaped = new EightLanes {}); } },
    { "new[] of an over-aligned type", [] { delete[] static_cast<EightLanes*> (escaped = new EightLanes[4]); } },
    { "new (aligned, nothrow)",
      [] {
          escaped = ::operator new (96, std::align_val_t { 64 }, std::nothrow);
          ::operator delete (escaped, std::align_val_t { 64 }, std::nothrow);
      } },
    { "new[] (aligned, nothrow)",
      [] {
          escaped = ::operator new[](96, std::align_val_t { 64 }, std::nothrow);
          ::operator delete[](escaped, std::align_val_t { 64 }, std::nothrow);
      } },
    { "new (aligned), delete",
      [] {
          escaped = ::operator new (96, std::align_val_t { 64 });
#if defined(__cpp_sized_deallocation)
          ::operator delete (escaped, 96, std::align_val_t { 64 });
#else
          ::operator delete (escaped, std::align_val_t { 64 });
#endif
      } },
};

long heapCallsOf (const std::function<void()>& call, bool inSection)
{
    RealtimeWatch::reset();
    if (inSection)
    {
        RealtimeWatch::Scope section;
        call();
    }
    else
    {
        call();
    }
    return RealtimeWatch::counts().heapCalls;
}
} // namespace

TEST (RealtimeWatch, CountsEveryAllocationEntryPointInsideASectionOnly)
{
    for (const auto& entry : entryPoints)
    {
        SCOPED_TRACE (entry.name);
        // The allocation and its release; a sanitizer's hooks may see a
        // realloc as both.
        EXPECT_GE (heapCallsOf (entry.call, true), 2);
        EXPECT_EQ (heapCallsOf (entry.call, false), 0);
    }
}

TEST (RealtimeWatch, CountsAlignedAllocationsInsideALoadedModule)
{
    auto* module = dlopen (VELTRANO_ALIGNED_CANARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    const auto allocate = reinterpret_cast<int (*)()> (dlsym (module, "veltranoCanaryAllocateAligned"));
    ASSERT_NE (allocate, nullptr);

    int calls = 0;
    const auto counted = heapCallsOf ([&] { calls = allocate(); }, true);
    EXPECT_EQ (calls, 4);
    EXPECT_GE (counted, calls);
    EXPECT_EQ (heapCallsOf ([&] { allocate(); }, false), 0);
    dlclose (module);
}

// And the plug-in module itself: creating an instance allocates, and every
// one of those calls must be seen.
TEST (RealtimeWatch, CountsThePluginModulesAllocations)
{
    const auto counted = heapCallsOf ([] { Vst3Instance instance (builtModule()); }, true);
    EXPECT_GT (counted, 0);
}
