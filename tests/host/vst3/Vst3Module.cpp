/*
 * Loads a plug-in module with dlopen, gets its factory through exported symbols, and undoes both
 * in reverse order on destruction.
 */
#include "Vst3Module.h"

#include <dlfcn.h>

namespace
{
using GetFactoryProc = Steinberg::IPluginFactory* (PLUGIN_API*) ();
using ModuleEntryProc = bool (*) (void*);
using ModuleExitProc = bool (*) ();
} // namespace

Vst3Module::Vst3Module (const std::string& modulePath)
{
    // RTLD_NOW makes an unresolved symbol fail here, not at a later call.
    handle = dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        loadError = dlerror();
        return;
    }

    // Linux hosts call ModuleEntry before anything else when the module has it.
    if (auto entry = reinterpret_cast<ModuleEntryProc> (dlsym (handle, "ModuleEntry")))
        entry (handle);

    if (auto getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory")))
        pluginFactory = getFactory();
    else
        loadError = "GetPluginFactory is not exported";
}

Vst3Module::~Vst3Module()
{
    // The factory's code lives in the module, so it must be released before ModuleExit and
    // dlclose.
    if (pluginFactory != nullptr)
        pluginFactory->release();

    if (handle != nullptr)
    {
        if (auto exit = reinterpret_cast<ModuleExitProc> (dlsym (handle, "ModuleExit")))
            exit();

        dlclose (handle);
    }
}

Vst3Module& Vst3Module::shared()
{
    // Loaded on the first call, then kept until the program exits.
    static Vst3Module module (VELTRANO_VST3_MODULE);
    return module;
}
