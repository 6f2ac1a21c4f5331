/*
 * Loads a plug-in module, reads the description of its class 0 and creates an instance, throwing
 * std::runtime_error if the module or its class information is unavailable.
 */
#include "LoadedPlugin.h"

#include <stdexcept>

using namespace Steinberg;

namespace
{
const Vst3Module& loaded (const Vst3Module& module, const std::string& path)
{
    if (module.factory() == nullptr)
        throw std::runtime_error ("cannot load " + path + ": " + module.error());

    return module;
}

// The factory's class 0 is the component Vst3Instance creates.
PClassInfo2 componentClassOf (const Vst3Module& module)
{
    void* factory2 = nullptr;

    if (module.factory()->queryInterface (IPluginFactory2::iid, &factory2) != kResultOk || factory2 == nullptr)
        throw std::runtime_error ("the factory lacks IPluginFactory2");

    PClassInfo2 info {};
    const auto gotInfo = static_cast<IPluginFactory2*> (factory2)->getClassInfo2 (0, &info);
    // queryInterface added a reference, so it is given back before the result is checked and the
    // throw cannot skip it.
    static_cast<IPluginFactory2*> (factory2)->release();

    if (gotInfo != kResultOk)
        throw std::runtime_error ("no class 0");

    return info;
}
} // namespace

// Members initialise in declaration order, so module must be declared before the two that use it.
LoadedPlugin::LoadedPlugin (const std::string& modulePath)
    : module (modulePath),
      componentInfo (componentClassOf (loaded (module, modulePath))),
      instance (module)
{
}
