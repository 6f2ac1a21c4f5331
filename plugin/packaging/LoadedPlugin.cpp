#include "LoadedPlugin.h"

#include "public.sdk/source/common/memorystream.h"

#include <dlfcn.h>

#include <stdexcept>

using namespace Steinberg;

namespace
{
void require (bool condition, const std::string& what)
{
    if (! condition)
        throw std::runtime_error (what);
}

template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

template <typename Interface>
void release (Interface*& object)
{
    if (object != nullptr)
        object->release();

    object = nullptr;
}
} // namespace

LoadedPlugin::LoadedPlugin (const std::string& modulePath)
{
    handle = dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        throw std::runtime_error ("cannot open " + modulePath + ": " + dlerror());

    // Linux hosts call ModuleEntry first when the module has one.
    if (auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
        require (entry (handle), "ModuleEntry failed");

    auto getFactory = reinterpret_cast<IPluginFactory*(PLUGIN_API*) ()> (dlsym (handle, "GetPluginFactory"));
    require (getFactory != nullptr, "GetPluginFactory is not exported");
    factory = getFactory();
    require (factory != nullptr, "the module has no factory");

    auto* factory2 = query<IPluginFactory2> (factory);
    require (factory2 != nullptr, "the factory lacks IPluginFactory2");
    const auto gotInfo = factory2->getClassInfo2 (0, &componentInfo);
    factory2->release();
    require (gotInfo == kResultOk, "no class 0");

    require (factory->createInstance (componentInfo.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&componentPtr)) == kResultOk,
             "the component could not be created");
    require (componentPtr->initialize (nullptr) == kResultOk, "the component did not initialise");

    TUID controllerId;
    require (componentPtr->getControllerClassId (controllerId) == kResultOk, "no controller class ID");
    require (factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controllerPtr)) == kResultOk,
             "the controller could not be created");
    require (controllerPtr->initialize (nullptr) == kResultOk, "the controller did not initialise");

    componentConnection = query<Vst::IConnectionPoint> (componentPtr);
    controllerConnection = query<Vst::IConnectionPoint> (controllerPtr);
    require (componentConnection != nullptr && controllerConnection != nullptr, "no connection points");
    componentConnection->connect (controllerConnection);
    controllerConnection->connect (componentConnection);

    MemoryStream state;
    componentPtr->getState (&state);
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    controllerPtr->setComponentState (&state);
}

LoadedPlugin::~LoadedPlugin()
{
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    release (componentConnection);
    release (controllerConnection);

    if (controllerPtr != nullptr)
        controllerPtr->terminate();

    if (componentPtr != nullptr)
        componentPtr->terminate();

    release (controllerPtr);
    release (componentPtr);
    release (factory);

    if (handle != nullptr)
    {
        if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            exit();

        dlclose (handle);
    }
}
