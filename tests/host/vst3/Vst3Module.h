#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

// The plug-in binary, opened the way a VST3 host opens it: load the module
// inside the bundle (dlopen on Linux, LoadLibraryW on Windows), call its entry
// function and ask GetPluginFactory for the factory.
class Vst3Module
{
public:
    explicit Vst3Module (const std::string& modulePath);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    // Null when the module could not be opened; error() then says why.
    Steinberg::IPluginFactory* factory() const noexcept { return pluginFactory; }
    const std::string& error() const noexcept { return loadError; }

    // Every test shares one loaded module, as a host keeps it for a session.
    static Vst3Module& shared();

    // The module file the suite loads: the one this build made, unless
    // VELTRANO_VST3_MODULE in the environment names another (an installed
    // copy, say).
    static std::string path();

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string loadError;
};
