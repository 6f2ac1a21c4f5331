#pragma once

#include "hosting/Vst3Module.h"

#include <cstdlib>
#include <string>

#ifndef VELTRANO_VST3_MODULE
#error "VELTRANO_VST3_MODULE names the built module: add the program with veltrano_load_built_vst3"
#endif

// The module file the suites and benchmarks load: the one this build made,
// unless VELTRANO_VST3_MODULE in the environment names another (an installed
// copy, say).
inline std::string builtModulePath()
{
    if (const char* fromEnvironment = std::getenv ("VELTRANO_VST3_MODULE"))
        return fromEnvironment;

    return VELTRANO_VST3_MODULE;
}

// Every test shares one loaded module, as a host keeps it for a session.
inline Vst3Module& builtModule()
{
    static Vst3Module module (builtModulePath());
    return module;
}
