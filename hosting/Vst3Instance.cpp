/*
 * Builds a connected component and controller pair from a module's factory and drives it for the
 * caller. Construction runs in a fixed order: create and initialise the component, fetch its other
 * interfaces, do the same for the controller, connect the two, then copy the component's state
 * across. Destruction undoes this in reverse. State travels between the two halves as bytes in a
 * memory stream, which has to be rewound between writing and reading.
 */
#include "Vst3Instance.h"

#include "public.sdk/source/common/memorystream.h"

#include <stdexcept>

using namespace Steinberg;

namespace
{
// A successful queryInterface adds a reference, so each non-null result must be given back with
// release(). A null object gives null.
template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// Takes the pointer by reference and clears it, so a second call does nothing.
template <typename Interface>
void release (Interface*& object)
{
    if (object != nullptr)
        object->release();

    object = nullptr;
}

void require (bool condition, const std::string& what)
{
    if (! condition)
        throw std::runtime_error (what);
}

// Copies the contents, because the stream frees its own buffer when it goes out of scope.
Bytes streamBytes (MemoryStream& stream)
{
    const auto* data = reinterpret_cast<const std::uint8_t*> (stream.getData());
    return Bytes (data, data + stream.getSize());
}
} // namespace

Vst3Instance::Vst3Instance (const Vst3Module& module)
{
    auto* factory = module.factory();
    require (factory != nullptr, "the plug-in module did not load: " + module.error());

    PClassInfo componentInfo;
    // The class at index 0 is taken to be the processor component; the factory's other classes are
    // not searched.
    require (factory->getClassInfo (0, &componentInfo) == kResultOk, "no class 0");
    require (factory->createInstance (componentInfo.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&componentPtr)) == kResultOk,
             "the component could not be created");
    require (componentPtr->initialize (nullptr) == kResultOk, "the component did not initialise");

    processorPtr = query<Vst::IAudioProcessor> (componentPtr);
    unitsPtr = query<Vst::IUnitInfo> (componentPtr);
    require (processorPtr != nullptr && unitsPtr != nullptr, "the component lacks an interface");

    TUID controllerId;
    // The component itself names its controller class, so the two always belong together.
    require (componentPtr->getControllerClassId (controllerId) == kResultOk, "no controller class ID");
    require (factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controllerPtr)) == kResultOk,
             "the controller could not be created");
    require (controllerPtr->initialize (nullptr) == kResultOk, "the controller did not initialise");

    componentConnection = query<Vst::IConnectionPoint> (componentPtr);
    controllerConnection = query<Vst::IConnectionPoint> (controllerPtr);
    require (componentConnection != nullptr && controllerConnection != nullptr, "no connection points");
    // Each side is told of its peer separately, since one connect call sets up one direction only.
    componentConnection->connect (controllerConnection);
    controllerConnection->connect (componentConnection);

    MemoryStream state;
    componentPtr->getState (&state);
    // getState leaves the position at the end of what it wrote; without the rewind the controller
    // would find nothing to read.
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    controllerPtr->setComponentState (&state);
}

Vst3Instance::~Vst3Instance()
{
    // The peers are parted while both are still alive and initialised, so neither keeps a pointer
    // to an object that is gone.
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    release (componentConnection);
    release (controllerConnection);

    // Both halves are terminated before their last references go, the controller first because it
    // was initialised last.
    if (controllerPtr != nullptr)
        controllerPtr->terminate();

    if (componentPtr != nullptr)
        componentPtr->terminate();

    // The extra interfaces are references to the component as well, so they are dropped before its
    // main pointer.
    release (unitsPtr);
    release (processorPtr);
    release (controllerPtr);
    release (componentPtr);
}

Bytes Vst3Instance::saveState() const
{
    MemoryStream stream;
    componentPtr->getState (&stream);
    return streamBytes (stream);
}

tresult Vst3Instance::loadState (const Bytes& state) const
{
    MemoryStream stream;
    // The cast is needed because the stream's write takes a non-const pointer; it only reads from
    // the bytes.
    stream.write (const_cast<std::uint8_t*> (state.data()), (int32) state.size(), nullptr);
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    const auto result = componentPtr->setState (&stream);

    // setState has moved the position, so the controller needs its own rewind. It is given the
    // state even if the component refused it, and its own answer is dropped.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    controllerPtr->setComponentState (&stream);
    return result;
}

double Vst3Instance::normalised (Vst::ParamID id) const
{
    return controllerPtr->getParamNormalized (id);
}

void Vst3Instance::setNormalised (Vst::ParamID id, double value) const
{
    // Tells the controller alone; nothing here passes the value on to the processor.
    controllerPtr->setParamNormalized (id, value);
}

std::string Vst3Instance::valueText (Vst::ParamID id) const
{
    // Zeroed first, so a controller that writes nothing yields an empty string.
    Vst::String128 text {};
    controllerPtr->getParamStringByValue (id, normalised (id), text);
    return toUtf8 (text);
}

std::string toUtf8 (const Vst::TChar* text)
{
    std::string result;

    // Works on single UTF-16 units up to the terminating zero, so a character stored as a
    // surrogate pair becomes two question marks.
    for (; *text != 0; ++text)
        result += *text < 0x80 ? (char) *text : '?';

    return result;
}
