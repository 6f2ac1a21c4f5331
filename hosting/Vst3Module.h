#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

// The plug-in binary, opened the way a VST3 host opens it: load the module
// inside the bundle (dlopen on Linux, LoadLibraryW on Windows), call its entry
// function and ask GetPluginFactory for the factory. Which module to open is
// the caller's to say.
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

private:
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string loadError;
};
