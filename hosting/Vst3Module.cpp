/*
 * Loads a plug-in binary, runs its entry function and fetches its factory, behind one set of
 * helpers written once for Windows and once for other systems. The constructor stops at the first
 * step that fails, leaving a message in loadError and the factory null instead of throwing. The
 * destructor undoes just the steps that succeeded, in reverse order.
 */
#include "Vst3Module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace
{
// clang-format off
using GetFactoryProc = Steinberg::IPluginFactory* (PLUGIN_API*) ();
// clang-format on

#if defined(_WIN32)
// Windows hosts call InitDll after loading the module and ExitDll before
// unloading it.
// clang-format off
using InitDllProc = bool (*) ();
using ExitDllProc = bool (*) ();
// clang-format on

std::wstring widen (const std::string& utf8)
{
    // The first call only measures. Given -1 it counts the terminator too, so "ab" gives 3 and the
    // final resize brings it back to 2. A failed conversion gives 0, and the one-element buffer
    // then ends as an empty string.
    const auto length = MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide ((size_t) (length > 0 ? length : 1), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.resize (wide.size() - 1);
    return wide;
}

void* openModule (const std::string& path, std::string& error)
{
    auto* module = LoadLibraryW (widen (path).c_str());

    if (module == nullptr)
        error = "LoadLibraryW failed with error " + std::to_string (GetLastError()) + " for " + path;

    return reinterpret_cast<void*> (module);
}

void* symbol (void* module, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (module), name));
}

bool enterModule (void* module, std::string& error)
{
    auto init = reinterpret_cast<InitDllProc> (symbol (module, "InitDll"));

    // A module without the function is accepted; only one that has it and returns false is
    // refused.
    if (init != nullptr && ! init())
    {
        error = "InitDll failed";
        return false;
    }

    return true;
}

void leaveModule (void* module)
{
    if (auto exit = reinterpret_cast<ExitDllProc> (symbol (module, "ExitDll")))
        exit();
}

void closeModule (void* module)
{
    FreeLibrary (static_cast<HMODULE> (module));
}
#else
// Linux hosts call ModuleEntry before anything else when the module has it,
// and ModuleExit before unloading it.
// clang-format off
using ModuleEntryProc = bool (*) (void*);
using ModuleExitProc = bool (*) ();
// clang-format on

void* openModule (const std::string& path, std::string& error)
{
    // RTLD_NOW resolves the module's undefined functions here, so a missing one fails the load and
    // not a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    auto* module = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
        error = dlerror();

    return module;
}

void* symbol (void* module, const char* name)
{
    return dlsym (module, name);
}

bool enterModule (void* module, std::string& error)
{
    auto entry = reinterpret_cast<ModuleEntryProc> (symbol (module, "ModuleEntry"));

    // The entry function is optional here too. It receives the dlopen handle.
    if (entry != nullptr && ! entry (module))
    {
        error = "ModuleEntry failed";
        return false;
    }

    return true;
}

void leaveModule (void* module)
{
    if (auto exit = reinterpret_cast<ModuleExitProc> (symbol (module, "ModuleExit")))
        exit();
}

void closeModule (void* module)
{
    dlclose (module);
}
#endif
} // namespace

Vst3Module::Vst3Module (const std::string& modulePath)
{
    handle = openModule (modulePath, loadError);

    if (handle == nullptr)
        return;

    // A module whose entry function refused must not be asked for anything,
    // nor told to exit.
    entered = enterModule (handle, loadError);

    if (! entered)
        return;

    // Asked for only after the entry function has succeeded, since the module may set itself up
    // there.
    auto getFactory = reinterpret_cast<GetFactoryProc> (symbol (handle, "GetPluginFactory"));

    if (getFactory == nullptr)
        loadError = "GetPluginFactory is not exported";
    else if ((pluginFactory = getFactory()) == nullptr)
        loadError = "GetPluginFactory returned no factory";
}

Vst3Module::~Vst3Module()
{
    // The factory's code lives in the module, so it must be released before the exit function runs
    // and the module is unloaded.
    if (pluginFactory != nullptr)
        pluginFactory->release();

    if (entered)
        leaveModule (handle);

    // A module that refused entry is still open, so it is closed here without its exit function
    // being called.
    if (handle != nullptr)
        closeModule (handle);
}
