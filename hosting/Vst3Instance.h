#pragma once

#include "Vst3Module.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// One plug-in instance set up as a host sets it up: the processor component
// and the edit controller created from the factory, both initialised and
// connected to each other, and the controller given the component's state.
// Throws std::runtime_error saying which step failed. The module must outlive
// the instance.
class Vst3Instance
{
public:
    explicit Vst3Instance (const Vst3Module& module);
    ~Vst3Instance();

    Vst3Instance (const Vst3Instance&) = delete;
    Vst3Instance& operator= (const Vst3Instance&) = delete;

    Steinberg::Vst::IComponent& component() const { return *componentPtr; }
    Steinberg::Vst::IAudioProcessor& processor() const { return *processorPtr; }
    Steinberg::Vst::IEditController& controller() const { return *controllerPtr; }
    Steinberg::Vst::IUnitInfo& componentUnits() const { return *unitsPtr; }

    // IComponent::getState into a fresh memory stream.
    Bytes saveState() const;

    // IComponent::setState from a stream holding the bytes, then
    // IEditController::setComponentState as a host follows it up.
    // Returns the answer of setState.
    Steinberg::tresult loadState (const Bytes& state) const;

    // The value the controller shows for a parameter, 0..1.
    double normalised (Steinberg::Vst::ParamID id) const;
    void setNormalised (Steinberg::Vst::ParamID id, double value) const;

    // The controller's text for the parameter's current value.
    std::string valueText (Steinberg::Vst::ParamID id) const;

private:
    Steinberg::Vst::IComponent* componentPtr = nullptr;
    Steinberg::Vst::IAudioProcessor* processorPtr = nullptr;
    Steinberg::Vst::IUnitInfo* unitsPtr = nullptr;
    Steinberg::Vst::IEditController* controllerPtr = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
};

// A VST3 name or value text as UTF-8; every text of this plug-in is ASCII,
// anything else shows as '?'.
std::string toUtf8 (const Steinberg::Vst::TChar* text);
