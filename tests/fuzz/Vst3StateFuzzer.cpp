// Feeds arbitrary bytes to the VST3 component's setState, the way a host hands
// over a project file from anyone, and checks what the host relies on after:
// the module loaded through its exports and driven only through VST3
// interfaces, exactly as a host drives it.
#include "hosting/Vst3Instance.h"
#include "hosting/BuiltModule.h"
#include "hosting/Vst3ParameterIds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Steinberg;

namespace
{
using namespace vst3ids;
constexpr Vst::ParamID parameterIds[] = { shapeId, rateId, depthId, dryWetId, volumeId, bypassId };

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

struct Harness
{
    Vst3Instance instance { builtModule() };
    Bytes defaults = instance.saveState();
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Load the module before fuzzing starts, so its coverage counts too.
    if (builtModule().factory() == nullptr)
        fail (builtModule().error().c_str());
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
