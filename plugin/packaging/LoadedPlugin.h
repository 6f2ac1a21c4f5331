#pragma once

#include "hosting/Vst3Instance.h"
#include "hosting/Vst3Module.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

// The VST3 module opened as a host opens it, with one instance set up as a
// host sets it up (component and controller connected, so that values the
// controller takes reach the processor the component saves), and the
// component's class as the factory describes it, which preset files name.
// Throws std::runtime_error when any step fails.
class LoadedPlugin
{
public:
    explicit LoadedPlugin (const std::string& modulePath);

    Steinberg::Vst::IComponent& component() const { return instance.component(); }
    Steinberg::Vst::IEditController& controller() const { return instance.controller(); }
    const Steinberg::PClassInfo2& componentClass() const { return componentInfo; }

private:
    // The module is declared first: it outlives the instance made from it.
    Vst3Module module;
    Steinberg::PClassInfo2 componentInfo;
    Vst3Instance instance;
};
