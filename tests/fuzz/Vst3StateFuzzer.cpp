// Feeds arbitrary bytes to the VST3 component's setState, the way a host hands
// over a project file from anyone, and checks what the host relies on after:
// the module loaded through its exports and driven only through VST3
// interfaces, exactly as a host drives it.
#include "host/vst3/Vst3Instance.h"
#include "host/vst3/Vst3Module.h"

#include "FrameworkNumberParsing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Steinberg;

namespace
{
constexpr Vst::ParamID parameterIds[] = { 109399969, 3493088, 95472323, 824404411, 1336600346, 0x62797073 };

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "VST3 state fuzzer: %s\n", what);
    std::abort();
}

bool contains (const uint8_t* data, size_t size, const char* text)
{
    const auto* end = data + size;
    return std::search (data, end, text, text + std::char_traits<char>::length (text)) != end;
}

// JUCE 7.0.5's VST3 wrapper reads its own private-data trailer (the bypass
// flag behind our block) before any plug-in code runs, and trusts it: a length
// field longer than the bytes before it sends the wrapper outside the state,
// and a child count in the serialised tree is allocated as given (signed
// overflow, gigabytes). Both crash the host on such a preset; both are the
// framework's and cannot be mended from the plug-in. So the fuzzer keeps the
// trailer to the one shape the wrapper writes, with any flag byte, and
// fuzzes everything in front of it and every input without one.
bool hasTrailerTheFrameworkMisreads (const uint8_t* data, size_t size)
{
    static constexpr char identifier[] = "JUCEPrivateData";
    constexpr size_t identifierSize = sizeof (identifier) - 1;
    constexpr size_t lengthField = 8;

    if (size < identifierSize || std::memcmp (data + size - identifierSize, identifier, identifierSize) != 0)
        return false;
    if (size < identifierSize + lengthField)
        return false; // too short to be read as a trailer at all

    uint64_t claimed = 0;
    for (size_t i = 0; i < lengthField; ++i)
        claimed |= (uint64_t) data[size - identifierSize - lengthField + i] << (8 * i);

    // "JUCEPrivateData" tree: one property "Bypass" holding a one-byte var,
    // no children; byte 27 is the flag.
    static constexpr uint8_t written[] = { 'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't', 'e', 'D', 'a', 't', 'a', 0,
                                           1, 1, 'B', 'y', 'p', 'a', 's', 's', 0, 1, 1, 0xff, 0 };
    constexpr size_t flagIndex = 27;

    if (claimed != sizeof (written) || size < identifierSize + lengthField + sizeof (written))
        return true;

    const auto* tree = data + size - identifierSize - lengthField - sizeof (written);
    for (size_t i = 0; i < sizeof (written); ++i)
        if (i != flagIndex && tree[i] != written[i])
            return true;

    return false;
}

struct Harness
{
    Vst3Instance instance;
    Bytes defaults = instance.saveState();
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Load the module before fuzzing starts, so its coverage counts too.
    if (Vst3Module::shared().factory() == nullptr)
        fail (Vst3Module::shared().error().c_str());
    harness = new Harness();
    // The instance must be gone before the module is unloaded at exit (the
    // module's static outlives this handler, registered after it was made).
    std::atexit ([] {
        delete harness;
        harness = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (hasTrailerTheFrameworkMisreads (data, size) || hasExponentTheFrameworkOverflows (data, size))
        return -1; // not added to the corpus

    auto& instance = harness->instance;

    instance.loadState (harness->defaults);
    const auto before = instance.saveState();
    if (before != harness->defaults)
        fail ("the default state does not reload to itself");

    instance.loadState (Bytes (data, data + size));
    const auto after = instance.saveState();

    // Neither a processor block nor the framework's trailer: nothing may move.
    if (! contains (data, size, "VC2!") && ! contains (data, size, "JUCEPrivateData") && after != before)
        fail ("a foreign state changed the saved bytes");

    for (const auto id : parameterIds)
    {
        const double normalised = instance.normalised (id);
        if (! (normalised >= 0.0 && normalised <= 1.0))
            fail ("a parameter left its range");
    }

    instance.loadState (after);
    if (instance.saveState() != after)
        fail ("save, load and save again changed the bytes");

    return 0;
}
