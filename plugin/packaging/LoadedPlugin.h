#pragma once

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <string>

// The built VST3 module opened as a host opens it, with one instance set up
// as a host sets it up: component and controller created from the module's
// factory, initialised and connected, so that values the controller takes
// reach the processor the component saves. Throws std::runtime_error when any
// step fails.
class LoadedPlugin
{
public:
    explicit LoadedPlugin (const std::string& modulePath);
    ~LoadedPlugin();

    LoadedPlugin (const LoadedPlugin&) = delete;
    LoadedPlugin& operator= (const LoadedPlugin&) = delete;

    Steinberg::Vst::IComponent& component() const { return *componentPtr; }
    Steinberg::Vst::IEditController& controller() const { return *controllerPtr; }
    const Steinberg::PClassInfo2& componentClass() const { return componentInfo; }

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::PClassInfo2 componentInfo {};
    Steinberg::Vst::IComponent* componentPtr = nullptr;
    Steinberg::Vst::IEditController* controllerPtr = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
};
